// A greeting card for the tests that save and reopen a project on an X server: a photo
// of the tests' own drawing and a line of text on a landscape page.
#pragma once

namespace orv {
class TdtpDocument;
}

namespace orv::test {

// Fills the document's current page.
void MakeCard(TdtpDocument& doc);

}  // namespace orv::test
