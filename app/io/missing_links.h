// Pictures a project links to (kept as a file name, not as bytes) whose files are gone:
// after an open the user is told once which ones show empty, rather than meeting small
// placeholders with no word why.
#pragma once

#include <string>
#include <vector>

namespace orv {

class TdtpDocument;
class TdtpPage;

// The file names of the linked pictures of the page that find no file: photos and
// cliparts, masks, frame pictures and textures, in groups at any depth, stored External
// and empty (TdtpResource::IsEmpty). Each name once, in page and z order, appended to
// names. The page must be read; nothing here reads it.
void CollectMissingLinks(TdtpPage& page, std::vector<std::string>& names);
// The same over every page of the document that is read already: a page still unread
// is left to be looked at when it is read.
std::vector<std::string> MissingLinkedPictures(TdtpDocument& document);

// The names one a line, the first shown of them, then andMore (a pattern with one "%d")
// with the count of the rest.
std::string MissingLinksList(const std::vector<std::string>& names, const std::string& andMore, size_t shown = 10);

}  // namespace orv
