// The commands of the menus, the main tool bar and the page's popup menu as one table.
// A row holds a command's name (its objectName, by which the language files caption
// it), its built-in caption, its keys (with the second key of its item on the menu
// bar), its picture and its rules over the state of the document. The commands are made
// from the table once; after every change its rules enable, check and show them, and the
// controllers read it to put the commands on their menus and tool bars.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace orv {

class TdtpDocument;

// What the rules read: the document, and the few facts of the window beside it.
struct TCommandState {
  TdtpDocument& Document;
  bool PasteAvailable = false;  // the document's own shapes or a picture on the clipboard
  bool PagesChosen = false;     // the page list has the focus with pages chosen in it
  bool EditPaneShown = false;   // the side panel shows
};
using TCommandRule = bool (*)(const TCommandState& state);

struct TCommandRow {
  const char* Name;
  const char* Caption;
  int Key = 0;                     // the command's own key with its modifiers; 0 for none
  int SecondKey = 0;               // another key of the command's own, wherever it shows
  const char* MenuItem = nullptr;  // its item on the menu bar, named for the language files
  int ItemKey = 0;                 // a second key of the command, the menu item's own
  int Image = -1;                  // TActionImage; -1 for none
  bool Checkable = false, CheckedAtStart = false;
  // Unset rules leave that state alone.
  TCommandRule Enabled = nullptr, Checked = nullptr, Visible = nullptr;
};

std::span<const TCommandRow> CommandRows();

// The keys of the commands that their own controllers make (the File menu's and the
// print preview), as the desktops give these commands.
struct TStandardKey {
  const char* Name;
  int Key;
};
std::span<const TStandardKey> StandardKeys();
// Gives each of those commands on window its key, working wherever the window has the
// focus; a command the window lacks is left out. Runs once every command is made.
void BindStandardKeys(QWidget& window);
// The row of a name; nullptr for a command the table does not hold.
const TCommandRow* FindCommandRow(std::string_view name);

// The table's commands, made on window so that their keys work wherever the window has
// the focus.
class TCommandTable {
public:
  explicit TCommandTable(QWidget& window);

  QAction* Action(std::string_view name) const;
  // Every command enabled, checked and shown by its row's rules.
  void Update(const TCommandState& state) const;
  // The command on a menu of the menu bar: as the item its row names, with that item's
  // second key, or as the command itself.
  QAction* AddMenuItem(QMenu* menu, std::string_view name) const;
  // The commands, in their order, on a menu without items of their own (the popup
  // menu); an empty name is a separator.
  void AddActions(QMenu* menu, std::initializer_list<std::string_view> names) const;

private:
  std::vector<QAction*> FActions;  // in the rows' order
};

}  // namespace orv
