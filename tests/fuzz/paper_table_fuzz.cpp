// Any bytes as the seed file "paper.txt", imported into an empty paper table, then the
// list refreshed: every record left gives a page size that is finite and above 0, and
// the list names exactly those records in table order.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/io/paper_table.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

void FuzzPaperTable(const uint8_t* data, size_t size) {
  // The table in memory: the same statements as on a file, without its syncs.
  static TPaperTable table;
  if (!table.Connected()) table.Open(":memory:");
  for (const TPaperRecord& r : table.Records()) table.Delete(r.Id);

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const int imported = table.ImportSeed(bytes);
  if (imported != static_cast<int>(ParsePaperSeed(bytes).size()) || table.RecordCount() != imported) std::abort();
  const std::vector<std::string> names = table.Refresh();
  const std::vector<TPaperRecord> left = table.Records();
  if (names.size() != left.size()) std::abort();
  for (size_t i = 0; i < left.size(); ++i) {
    const TPaperSize mm = PaperSizeMm(left[i]);
    if (!std::isfinite(mm.Width) || !std::isfinite(mm.Height) || !(mm.Width > 0) || !(mm.Height > 0)) std::abort();
    if (!left[i].Paper || *left[i].Paper != names[i]) std::abort();
  }
}

}  // namespace orv::fuzz
