// The captions of the effect kinds, by class name, from the "[effects]" section of the
// language ("TdtpReflectionEffect.Caption=Reflection"): the chain editor's lists, the
// Effect menu and the image tool bar's list all read them here. A language file from
// before the section names the kinds only in lists by position, which each caller
// keeps as its fallback.
#pragma once

#include <QObject>
#include <QString>

#include <string>

namespace orv {

class IPanelHost;

class TEffectCaptions : public QObject {
  Q_OBJECT
public:
  // Translated through host now, and again with parent at every language change: a
  // child of a translated tree keeps its own section.
  TEffectCaptions(IPanelHost& host, QObject* parent);

  static constexpr const char* Section = "effects";
  // The language's caption of the class; fallback where the language gives none.
  QString Caption(const std::string& className, const QString& fallback) const;
};

}  // namespace orv
