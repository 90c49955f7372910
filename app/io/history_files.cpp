#include "app/io/history_files.h"

namespace orv {

void THistoryList::SetMaxItems(int value) { FMaxItems = value < MinItems ? MinItems : value > MaxItemsLimit ? MaxItemsLimit : value; }
std::vector<std::string> THistoryList::StoredFiles() const { return {}; }
void THistoryList::AddFile(const std::string&) {}
std::vector<THistoryList::TEntry> THistoryList::MenuEntries() const { return {}; }
void THistoryList::SetUpForProjects(const std::string&) {}
std::string THistoryList::Qualified(const std::string& fileName) const { return fileName; }
std::string THistoryList::CaptionOf(int, const std::string& fileName) const { return fileName; }

}  // namespace orv
