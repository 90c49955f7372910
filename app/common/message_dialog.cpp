/*
 * Builds a message box by hand, measures it from its own font and runs it modally.
 * CreateMessageDialogLang picks the texts by language row, sizes the form around the wrapped
 * message and the button row, then creates the controls and connects the buttons to done(). The
 * bit number of a button ties everything together: it indexes the language row and kButtons alike.
 * TMessageForm keeps the answer for Esc and the title bar's close button, and MessageDlgPosLang
 * shows the form, collects the result and deletes it.
 */
#include "app/common/message_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <vector>

#include "app/common/exception_log.h"

namespace orv {

namespace {

// Rows without their own words for the two "to all" buttons carry the English ones.
const TMessageLanguage kLanguages[MessageLanguageCount] = {
  {{"Warning", "Error", "Information", "Confirm"},
   {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "No to all", "Yes to all", "Help"}},
  {{"Предупреждение", "Ошибка", "Информация", "Подтверждение"},
   {"Да", "Нет", "OK", "Отмена", "Прервать", "Повторить", "Пропустить", "Все", "Нет для всех", "Да для всех", "Справка"}},
  {{"Aviso", "Erro", "Informação", "Confirmação"},
   {"Sim", "Não", "OK", "Cancelar", "Abortar", "Repetir", "Ignorar", "Todos", "Não para todos", "Sim para todos", "Ajuda"}},
  {{"Uyarı", "Hata", "Bilgi", "Onay"},
   {"Evet", "Hayır", "Tamam", "İptal", "Durdur", "Yeniden dene", "Yoksay", "Tümü", "Tümüne hayır", "Tümüne evet", "Yardım"}},
  {{"Warnung", "Fehler", "Information", "Bestätigung"},
   {"Ja", "Nein", "OK", "Abbrechen", "Abbruch", "Wiederholen", "Ignorieren", "Alle", "Nein für alle", "Ja für alle", "Hilfe"}},
  {{"Waarschuwing", "Fout", "Informatie", "Bevestiging"},
   {"Ja", "Nee", "OK", "Annuleren", "Afbreken", "Opnieuw", "Negeren", "Alles", "Nee voor alles", "Ja voor alles", "Help"}},
  {{"Avertissement", "Erreur", "Information", "Confirmation"},
   {"Oui", "Non", "OK", "Annuler", "Abandonner", "Réessayer", "Ignorer", "Tous", "Non à tout", "Oui à tout", "Aide"}},
  {{"Προειδοποίηση", "Σφάλμα", "Πληροφορίες", "Επιβεβαίωση"},
   {"Ναι", "Όχι", "OK", "Άκυρο", "Διακοπή", "Επανάληψη", "Παράβλεψη", "Όλα", "Όχι σε όλα", "Ναι σε όλα", "Βοήθεια"}},
  {{"Advertencia", "Error", "Información", "Confirmación"},
   {"Sí", "No", "Aceptar", "Cancelar", "Anular", "Reintentar", "Omitir", "Todos", "No a todo", "Sí a todo", "Ayuda"}},
  {{"Uwaga", "Błąd", "Informacja", "Potwierdzenie"},
   {"Tak", "Nie", "OK", "Anuluj", "Przerwij", "Powtórz", "Ignoruj", "Wszystko", "Nie dla wszystkich", "Tak dla wszystkich", "Pomoc"}},
  {{"Attenzione", "Errore", "Informazione", "Conferma"},
   {"Sì", "No", "OK", "Annulla", "Interrompi", "Riprova", "Ignora", "Tutti", "No a tutti", "Sì a tutti", "Aiuto"}},
  {{"Upozornění", "Chyba", "Informace", "Potvrzení"},
   {"Ano", "Ne", "OK", "Storno", "Přerušit", "Opakovat", "Ignorovat", "Vše", "Ne všem", "Ano všem", "Nápověda"}},
  {{"Предупреждение", "Грешка", "Информация", "Потвърждение"},
   {"Да", "Не", "OK", "Отказ", "Прекъсни", "Опитай отново", "Пропусни", "Всички", "Не за всички", "Да за всички", "Помощ"}},
  {{"Figyelmeztetés", "Hiba", "Információ", "Megerősítés"},
   {"Igen", "Nem", "OK", "Mégse", "Megszakítás", "Újra", "Kihagyás", "Mind", "Mindre nem", "Mindre igen", "Súgó"}},
  {{"Попередження", "Помилка", "Інформація", "Підтвердження"},
   {"Так", "Ні", "OK", "Скасувати", "Перервати", "Повторити", "Пропустити", "Усі", "Ні для всіх", "Так для всіх", "Довідка"}},
  {{"警告", "錯誤", "資訊", "確認"},
   {"是", "否", "確定", "取消", "中止", "重試", "略過", "全部", "全部否", "全部是", "說明"}},
  {{"Varning", "Fel", "Information", "Bekräfta"},
   {"Ja", "Nej", "OK", "Avbryt", "Avbryt", "Försök igen", "Ignorera", "Alla", "Nej till alla", "Ja till alla", "Hjälp"}},
  {{"Advarsel", "Fejl", "Information", "Bekræft"},
   {"Ja", "Nej", "OK", "Annuller", "Afbryd", "Prøv igen", "Ignorer", "Alle", "Nej til alle", "Ja til alle", "Hjælp"}},
  {{"Avertisment", "Eroare", "Informație", "Confirmare"},
   {"Da", "Nu", "OK", "Anulare", "Abandon", "Reîncercare", "Ignorare", "Toate", "Nu la toate", "Da la toate", "Ajutor"}},
  {{"אזהרה", "שגיאה", "מידע", "אישור"},
   {"כן", "לא", "אישור", "ביטול", "הפסק", "נסה שוב", "התעלם", "הכל", "לא לכולם", "כן לכולם", "עזרה"}},
  {{"Upozorenje", "Pogreška", "Informacija", "Potvrda"},
   {"Da", "Ne", "U redu", "Odustani", "Prekini", "Ponovi", "Zanemari", "Sve", "Ne za sve", "Da za sve", "Pomoć"}},
  {{"Upozorenje", "Greška", "Informacija", "Potvrda"},
   {"Da", "Ne", "U redu", "Otkaži", "Prekini", "Ponovi", "Zanemari", "Sve", "Ne za sve", "Da za sve", "Pomoć"}},
  {{"Upozorenje", "Pogreška", "Informacija", "Potvrda"},
   {"Da", "Ne", "U redu", "Odustani", "Prekini", "Ponovi", "Zanemari", "Sve", "Ne za sve", "Da za sve", "Pomoć"}},
  {{"경고", "오류", "정보", "확인"},
   {"예", "아니요", "확인", "취소", "중단", "다시 시도", "무시", "모두", "모두 아니요", "모두 예", "도움말"}},
  {{"Advarsel", "Feil", "Informasjon", "Bekreft"},
   {"Ja", "Nei", "OK", "Avbryt", "Stopp", "Prøv igjen", "Ignorer", "Alle", "Nei til alle", "Ja til alle", "Hjelp"}},
  {{"هشدار", "خطا", "اطلاعات", "تأیید"},
   {"بله", "خیر", "تأیید", "لغو", "توقف", "تلاش مجدد", "نادیده گرفتن", "همه", "No to all", "Yes to all", "راهنما"}},
  {{"تحذير", "خطأ", "معلومات", "تأكيد"},
   {"نعم", "لا", "موافق", "إلغاء", "إحباط", "إعادة المحاولة", "تجاهل", "الكل", "No to all", "Yes to all", "تعليمات"}},
  {{"Varoitus", "Virhe", "Tiedote", "Vahvistus"},
   {"Kyllä", "Ei", "OK", "Peruuta", "Keskeytä", "Yritä uudelleen", "Ohita", "Kaikki", "Ei kaikkiin", "Kyllä kaikkiin", "Ohje"}},
  {{"Upozornenie", "Chyba", "Informácia", "Potvrdenie"},
   {"Áno", "Nie", "OK", "Zrušiť", "Prerušiť", "Opakovať", "Ignorovať", "Všetko", "Nie všetkým", "Áno všetkým", "Pomocník"}},
  {{"Opozorilo", "Napaka", "Informacija", "Potrditev"},
   {"Da", "Ne", "V redu", "Prekliči", "Prekini", "Poskusi znova", "Prezri", "Vse", "Ne za vse", "Da za vse", "Pomoč"}},
  {{"Զգուշացում", "Սխալ", "Տեղեկություն", "Հաստատում"},
   {"Այո", "Ոչ", "Լավ", "Չեղարկել", "Ընդհատել", "Կրկնել", "Անտեսել", "Բոլորը", "No to all", "Yes to all", "Օգնություն"}},
  {{"Įspėjimas", "Klaida", "Informacija", "Patvirtinimas"},
   {"Taip", "Ne", "Gerai", "Atšaukti", "Nutraukti", "Kartoti", "Nepaisyti", "Visi", "Ne visiems", "Taip visiems", "Žinynas"}},
  {{"Cảnh báo", "Lỗi", "Thông tin", "Xác nhận"},
   {"Có", "Không", "OK", "Hủy", "Hủy bỏ", "Thử lại", "Bỏ qua", "Tất cả", "No to all", "Yes to all", "Trợ giúp"}},
  {{"คำเตือน", "ข้อผิดพลาด", "ข้อมูล", "ยืนยัน"},
   {"ใช่", "ไม่ใช่", "ตกลง", "ยกเลิก", "หยุด", "ลองใหม่", "ละเว้น", "ทั้งหมด", "No to all", "Yes to all", "วิธีใช้"}},
  {{"Папярэджанне", "Памылка", "Інфармацыя", "Пацверджанне"},
   {"Так", "Не", "OK", "Адмена", "Перапыніць", "Паўтарыць", "Прапусціць", "Усе", "Не для ўсіх", "Так для ўсіх", "Даведка"}},
};

// The untranslated name serves as the button's objectName, so it stays the same in every language;
// Result is what the dialog returns for the button.
struct TButtonKind {
  const char* Name;
  int Result;
};
// The order must follow the mb... bits and the button texts of TMessageLanguage: entry 3 is Cancel
// because mbCancel is 1 << 3. A new entry in one place needs its counterpart in the others.
const TButtonKind kButtons[11] = {
  {"Yes", mrYes}, {"No", mrNo}, {"OK", mrOk}, {"Cancel", mrCancel}, {"Abort", mrAbort}, {"Retry", mrRetry},
  {"Ignore", mrIgnore}, {"All", mrAll}, {"NoToAll", mrNoToAll}, {"YesToAll", mrYesToAll}, {"Help", mrNone},
};

// a x b / c rounded, as the dialog-unit conversions want it.
int MulDiv(int a, int b, int c) { return static_cast<int>((static_cast<int64_t>(a) * b + c / 2) / c); }

}  // namespace

const TMessageLanguage& MessageLanguage(int index) {
  // Negative indexes fall back to row 0 as well. The reference is to the static table, so it stays
  // valid after the call.
  return kLanguages[index >= 0 && index < MessageLanguageCount ? index : 0];
}

TMessageForm::TMessageForm(QWidget* parent) : QDialog(parent) {}

// Qt calls this for Esc. The base version is deliberately not called, as it would close the dialog
// with QDialog's own Rejected value, 0, which is mrNone here.
void TMessageForm::reject() {
  if (CancelResult >= 0) done(CancelResult);
}

void TMessageForm::closeEvent(QCloseEvent* event) {
  // The title bar's close button answers as Cancel does, or as Cancel would.
  event->accept();
  // Unlike Esc, closing by the title bar always ends the dialog. With only Abort and Retry,
  // CancelResult stays -1: Esc does nothing, but the close button returns mrCancel.
  done(CancelResult >= 0 ? CancelResult : mrCancel);
}

TMessageForm* CreateMessageDialogLang(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int langIndex) {
  const TMessageLanguage& lang = MessageLanguage(langIndex);
  // The active window becomes the parent; when the program has none, the form is a top-level
  // window without an owner.
  auto* form = new TMessageForm(QApplication::activeWindow());
  form->setObjectName("MessageForm");
  form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  // Set before anything is measured, since the metrics below are taken from the form's font.
  form->setFont(QApplication::font("QMessageBox"));

  const QFontMetrics fm(form->font());
  // The average width of the 52 letters, rounded down, is the base of the horizontal dialog unit.
  const int cx = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  const int cy = fm.height();
  // A horizontal dialog unit is a quarter of the average letter width, a vertical one an eighth of
  // the font height. With cx 7 and cy 16 the margins come to 14 and 16, the spacings to 18 and 20,
  // the button width to 158 and the button gap to 7.
  const int horzMargin = MulDiv(8, cx, 4), vertMargin = MulDiv(8, cy, 8);
  const int horzSpacing = MulDiv(10, cx, 4), vertSpacing = MulDiv(10, cy, 8);
  // The button height is fixed in pixels and does not grow with the font.
  const int buttonWidth = MulDiv(90, cx, 4), buttonHeight = 32, buttonSpacing = MulDiv(4, cx, 4);

  const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
  // Wraps the message at half the screen width. The rectangle's height of 0 is only a starting
  // value; the returned one has the height the wrapped lines need.
  const QRect text = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap | Qt::AlignLeft, msg);
  // The types up to mtConfirmation, 0 to 3, have an icon; mtCustom has none.
  const bool hasIcon = type <= mtConfirmation;
  int iconTextWidth = text.width(), iconTextHeight = text.height();
  if (hasIcon) {
    iconTextWidth += 32 + horzSpacing;
    // A one-line message is lower than the icon, so the row must be at least the icon's 32 pixels
    // high.
    iconTextHeight = std::max(iconTextHeight, 32);
  }
  std::vector<int> bits;
  // Ascending bit order is also the order of the buttons from left to right. Yes, No and Cancel
  // make the set 11, giving bits 0, 1 and 3. mbClose is bit 11, past the loop's end, so it adds no
  // button.
  for (int bit = 0; bit < 11; ++bit)
    if (buttons & (1 << bit)) bits.push_back(bit);
  const int n = static_cast<int>(bits.size());
  // Three buttons of 158 with two gaps of 7 take 488. The test for n keeps an empty set from
  // giving a negative width.
  const int groupWidth = n ? n * buttonWidth + (n - 1) * buttonSpacing : 0;
  // The wider of message row and button row decides: 488 for the buttons with margins of 14 gives
  // 516.
  const int clientWidth = std::max(iconTextWidth, groupWidth) + 2 * horzMargin;
  const int clientHeight = iconTextHeight + buttonHeight + 2 * vertSpacing + 2 * vertMargin;
  form->setFixedSize(clientWidth, clientHeight);
  form->move(screen.width() / 2 - clientWidth / 2, screen.height() / 2 - clientHeight / 2);
  // A custom box shows the program's title. Any other value past mtConfirmation takes caption 0,
  // which keeps the index within the four captions.
  form->setWindowTitle(type == mtCustom ? TOrvelleApplication::Title
                                        : QString::fromUtf8(lang.Captions[type <= mtConfirmation ? type : 0]));

  auto* panel = new QFrame(form);
  panel->setObjectName("Panel");
  panel->setGeometry(0, 0, clientWidth, clientHeight);
  form->Panel = panel;
  if (hasIcon) {
    // The order must match TMsgDlgType, whose value is the index; hasIcon keeps that index below
    // 4.
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                   QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
    auto* image = new QLabel(panel);
    image->setObjectName("Image");
    image->setGeometry(horzMargin, vertMargin + vertSpacing / 2, 32, 32);
    image->setPixmap(form->style()->standardIcon(icons[type], nullptr, form).pixmap(32, 32));
  }
  auto* label = new QLabel(msg, panel);
  label->setObjectName("Message");
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The difference is 0 without an icon and 32 + horzSpacing with one, so the text starts at the
  // margin or just right of the icon. Width and height are the measured ones, so the label wraps
  // in the space reserved for it.
  label->setGeometry(iconTextWidth - text.width() + horzMargin, vertMargin + vertSpacing, text.width(), text.height());
  auto* bevel = new QFrame(panel);
  bevel->setObjectName("Bevel");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  // Starts 10 pixels left of the panel and ends 10 past it, so the line's ends are clipped and it
  // runs from edge to edge.
  bevel->setGeometry(-10, iconTextHeight + vertMargin + 2 * vertSpacing, clientWidth + 20, 2);

  auto present = [&](uint16_t b) { return (buttons & b) != 0; };
  // The default is OK, else Yes, else Retry; a set without these has no default button.
  const int defaultBit = present(mbOK) ? 2 : present(mbYes) ? 0 : present(mbRetry) ? 5 : -1;
  // The answer for Esc is Cancel, else No, else OK. Yes with No therefore gives mrNo, and a box
  // with OK alone gives mrOk.
  const int cancelBit = present(mbCancel) ? 3 : present(mbNo) ? 1 : present(mbOK) ? 2 : -1;
  const int top = iconTextHeight + vertMargin + 2 * vertSpacing + vertSpacing / 2;
  // Centres the row: in a width of 516 a group of 488 starts at 14, and the next buttons follow at
  // 179 and 344.
  int x = (clientWidth - groupWidth) / 2;
  for (int bit : bits) {
    auto* button = new QPushButton(QString::fromUtf8(lang.Buttons[bit]), panel);
    button->setObjectName(kButtons[bit].Name);
    button->setGeometry(x, top, buttonWidth, buttonHeight);
    // Buttons in a QDialog are auto-default unless told otherwise, and one that gets the focus
    // would take the default role from the button chosen above.
    button->setAutoDefault(false);
    if (bit == defaultBit) {
      button->setDefault(true);
      button->setFocus();
    }
    const int result = kButtons[bit].Result;
    if (bit == 10) {
      // Help opens the help of the dialog's context; there is no help file to open yet.
    } else {
      // result is captured by value because the lambda runs long after this loop has ended.
      QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
    }
    x += buttonWidth + buttonSpacing;
  }
  // Otherwise CancelResult keeps its -1, as with Abort, Retry and Ignore.
  if (cancelBit >= 0) form->CancelResult = kButtons[cancelBit].Result;
  return form;
}

int MessageDlgPosLang(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                      int langIndex) {
  TMessageForm* form = CreateMessageDialogLang(msg, type, buttons, langIndex);
  form->HelpContext = helpCtx;
  // Each coordinate is handled alone: 0 is a real position, while a negative value leaves that
  // axis centred as the form was built.
  if (x >= 0) form->move(x, form->y());
  if (y >= 0) form->move(form->x(), y);
  // exec() returns the number given to done(); it is kept in a local because the form is deleted
  // before returning.
  const int result = form->exec();
  delete form;
  return result;
}

int MessageDlgLang(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int langIndex) {
  return MessageDlgPosLang(msg, type, buttons, helpCtx, -1, -1, langIndex);
}

}  // namespace orv
