// The dialog that inserts one character of the Western 8-bit code page into a text:
// the codes 32 to 255 in a grid, drawn in the text's font, a character the font lacks
// drawn grey. Insert reports the chosen code and leaves the dialog open for more; the
// other button closes it.
#pragma once

#include <QDialog>

#include <cstdint>

class QPushButton;

namespace orv {

class TSymbolGrid;

class TSymbolDialog : public QDialog {
  Q_OBJECT
public:
  static constexpr int FirstCode = 32, LastCode = 255;

  explicit TSymbolDialog(QWidget* parent = nullptr);

  // The character of a code in the Western code page (Windows-1252); 0 for the five
  // codes it leaves undefined, which the grid does not offer.
  static char16_t CharOfCode(uint8_t code);

  QString FontName() const;
  void SetFontName(const QString& name);
  // The caption and the two buttons' texts, from the active language.
  void SetTexts(const QString& caption, const QString& insert, const QString& close);

  int SelectedCode() const;
  void SelectCode(int code);  // a code the grid does not offer selects nothing
  // Reports the selected code, as the insert button does; nothing without one.
  void InsertSelected();

  TSymbolGrid* Grid = nullptr;
  QPushButton* btnInsert = nullptr;
  QPushButton* btnClose = nullptr;

signals:
  void insertSymbol(uint8_t code);

private:
  QString FFontName = "Tahoma";
};

}  // namespace orv
