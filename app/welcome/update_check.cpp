#include "app/welcome/update_check.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "app/io/update_response.h"
#include "qtbridge/url_opener.h"

namespace orv {

namespace {

struct TAnswer {
  int Status = 0;
  QByteArray ContentType, Body;
  bool Complete = false;  // neither cut at the cap nor ended by the clock
};

// One request, waited for with the event loop running until it ends, the body passes
// the cap or the time left is over.
TAnswer Ask(QNetworkAccessManager& manager, const QUrl& url, bool head, int timeLeftMs) {
  TAnswer answer;
  if (timeLeftMs <= 0) return answer;
  QNetworkRequest request(url);
  request.setRawHeader("Accept", UpdateAccept);
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UpdateUserAgent));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  QPointer<QNetworkReply> reply = head ? manager.head(request) : manager.get(request);
  QEventLoop loop;
  bool capped = false, late = false;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    // One byte past the cap is enough to know the page is none of ours.
    const qint64 room = qint64(UpdateBodyLimit) + 1 - answer.Body.size();
    if (room > 0) answer.Body += reply->read(room);
    if (answer.Body.size() > qint64(UpdateBodyLimit)) {
      capped = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer clock;
  clock.setSingleShot(true);
  QObject::connect(&clock, &QTimer::timeout, &loop, [&] {
    late = true;
    if (reply) reply->abort();
    loop.quit();
  });
  clock.start(timeLeftMs);
  if (!reply->isFinished()) loop.exec();
  if (!reply) return answer;
  if (!capped && !late) {
    const qint64 room = qint64(UpdateBodyLimit) + 1 - answer.Body.size();
    if (room > 0) answer.Body += reply->read(room);
    capped = answer.Body.size() > qint64(UpdateBodyLimit);
  }
  answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.ContentType = reply->rawHeader("Content-Type");
  answer.Complete = !capped && !late && reply->error() == QNetworkReply::NoError;
  reply->disconnect(&loop);
  delete reply.data();
  return answer;
}

}  // namespace

std::optional<int> FetchUpdateVersion(const QString& server, int timeoutMs) {
  QUrl url = WebAddress(server);
  if (!url.isValid()) return std::nullopt;
  url.setPath(UpdateVersionPath);
  url.setQuery(QString());
  url.setFragment(QString());
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QElapsedTimer clock;
  clock.start();
  const TAnswer head = Ask(manager, url, true, timeoutMs);
  if (!head.Complete || !UpdatePageAccepted(head.Status, head.ContentType.toStdString())) return std::nullopt;
  const TAnswer get = Ask(manager, url, false, timeoutMs - int(clock.elapsed()));
  if (!get.Complete) return std::nullopt;
  return UpdateVersion(get.Status, get.ContentType.toStdString(), get.Body.toStdString());
}

QString UpdatePageAddress(const QString& update, const QString& skinName, int languageId) {
  // Without a page there is nothing to ask: the bare query would be no address.
  if (update.trimmed().isEmpty()) return {};
  return update.trimmed() + "?v=3.00&th=" + skinName + "&l=" + QString::number(languageId);
}

}  // namespace orv
