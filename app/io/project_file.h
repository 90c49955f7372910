// The ".ort" project file: an outer "STOR" container holding a JPEG preview of page 1
// ("thumb") and the document's own container ("pageornew"). Reading also takes the
// older forms: a zlib "pageor" stream, a bare document container, a whole-file zlib
// stream. All of it works on the document alone, without a window, so the main
// window, the image index and the template loader share one reader and one writer;
// the window's own steps (progress, title, the recent-files list, settings) stay with
// the window, which calls these in the order below.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/storage.h"
#include "platform/gfx/bitmap32.h"
#include "platform/rtl/exception.h"

namespace orv {

class TdtpDocument;
class TdtpPage;

ORV_DECLARE_EXCEPTION(EProjectFileError, Exception)

// A project too large for its file, refused before anything was written. Size is what
// the file would have needed; the message names it and the way out.
class EProjectTooLarge : public EProjectFileError {
public:
  explicit EProjectTooLarge(int64_t size);
  int64_t Size;
};

// A size for people: "2.31 GB" (binary units, as the limit is), "740.5 MB", "12.0 KB";
// rounded up, so a size above a limit never reads as the limit.
std::string ProjectSizeText(int64_t bytes);

// A save over a file that another program (or another window) wrote since the document
// read or last wrote it: refused before anything is written, unless the user said to
// overwrite it. When is the time of that write, in nanoseconds since the epoch.
class EProjectFileChanged : public EProjectFileError {
public:
  EProjectFileChanged(const std::string& fileName, int64_t when);
  std::string FileName;
  int64_t When;
};

// The stream names, as they are written; reading finds them in any letter case.
constexpr const char* ProjectThumbStream = "thumb";
constexpr const char* ProjectDocumentStream = "pageornew";
constexpr const char* ProjectZlibDocumentStream = "pageor";  // older files only

// The four forms a project file comes in, told apart as the reader tells them: an outer
// container holding the document's container ("pageornew") or its zlib form ("pageor"),
// which wins when both are there; a bare document container (also an outer container
// holding neither); a whole-file zlib stream (anything else).
enum class TProjectForm { pfContained, pfContainedZlib, pfBare, pfZlib };
struct TProjectLayout {
  TProjectForm Form = TProjectForm::pfZlib;
  // Where the document's container, or its zlib form, lies in the file; the whole file
  // for the two forms that are nothing else.
  TsdStreamPlace Place;
  // The file as it was read.
  TFileIdentity Identity;
};
// Reads the outer container's index, or the file's first bytes, and nothing more.
// Raises what reading the file raises.
TProjectLayout ProjectLayoutOf(const std::string& fileName);

// The preview's size for a page of width x height: 200 x 300 taller than wide, 300 x 300
// square, 300 x 200 wider than tall (the page fitted inside, the rest the cleared ground).
struct TPreviewSize {
  int32_t Width = 0, Height = 0;
};
TPreviewSize ProjectPreviewSize(float pageWidth, float pageHeight);
constexpr int ProjectPreviewQuality = 80;

// Writes the document as a project file. Its size is known before anything is written
// (the pages that changed with each picture as its Base64 text, the streams that did
// not, the preview, the indexes): a project above sizeLimit (what a project file
// holds) is refused with EProjectTooLarge, and nothing is created. Otherwise the file
// is made in one pass beside the project: the preview (copied from the file the
// document reads from while page 1 is stored there unchanged under its own name and the
// settings but the zoom are the ones stored with it, else drawn), then the document's
// container at its place, each unchanged stream copied from the file the document was
// opened on as a byte range by the kernel; synced and only then renamed over the project. Any
// failure or a kill leaves an existing file byte for byte as it was, and a failure
// raises with its reason. A read-only project file is refused, not replaced. After
// success the document reads its unchanged streams from the new file, and what it held
// in its working store is given back. Progress goes to the document's OnProgress
// (pages written, then megabytes copied), without the final event: the caller puts
// its progress away. Nothing else on disk is created; what is removed is only the
// temporary files that earlier saves of this project left when they were killed
// (RemoveStaleSaveFiles). The current page is
// restored afterwards; font embedding is switched off as the format wants. The caller
// sets the pictures' storage first (ApplyPictureStorage) and, after success only,
// renames and lists the project and clears Modified.
//
// A file that changed since the document read or last wrote it (FiledAs, the same
// name with another identity: another program or window wrote it) is not overwritten
// unless overwriteChanged says the user was asked: EProjectFileChanged otherwise. Pages
// whose stored bytes can no longer be read (the file they were in changed before they
// were read) are never written as anything else: EPagesLost names them, and nothing is
// written (LeaveOutLostPages, when the user agrees, takes them out first).
void SaveProjectFile(TdtpDocument& document, const std::string& fileName,
                     int64_t sizeLimit = TsdStorage::MaxStorageSize, bool overwriteChanged = false);

// The identity of the file under fileName now, when it is the file the document was
// read from or last written to and another program has written it (or put another file
// under its name) since; nullopt when it is unchanged, gone, or not the document's file.
std::optional<TFileIdentity> ProjectFileChange(TdtpDocument& document, const std::string& fileName);

// Deletes the pages whose stored bytes can no longer be read (TdtpDocument::LostPages),
// so that a save can write the others; their numbers as they were (from 1).
std::vector<int> LeaveOutLostPages(TdtpDocument& document);

// The folder of the working copies of open projects: $XDG_CACHE_HOME/Tarnwick/Orvelle/
// (~/.cache/... without it).
std::string ProjectCacheFolder();
// Starts the document's working copy of its project file (TsdStorage::StartWorkingCopy)
// in folder, the program's: once page 1 is shown, so that the copy never holds it up.
// Nothing for a document that does not read from a file (a packed form, a new one).
// onChange is called, once, when the file changes before the copy is complete, on the
// copy's thread or inside a read: it must only hand the news on.
void StartProjectWorkingCopy(TdtpDocument& document, const std::function<void()>& onChange = {},
                             const std::string& folder = ProjectCacheFolder());

// The preview of page 1 before the project file stores it as JPEG at
// ProjectPreviewQuality: the page rendered for a printer into ProjectPreviewSize (by the
// page's own proportions). The current page is restored afterwards.
std::unique_ptr<TBitmap32> RenderProjectPreview(TdtpDocument& document);
// How many pages RenderProjectPreview has drawn in this process, for the tests of a
// save that copies the preview it has.
int64_t ProjectPreviewsRendered();

// Reads a project file in any of its four forms into the document, which is cleared
// first (pages, undo lists, its own storage) inside an update bracket that is closed on
// every path. The usual form ("pageornew") is opened where it lies in the file: only
// the two indexes and the first page are read, nothing is copied, and the other pages
// are read when they become current. An inflated form (the older ones) must be a
// container: it is inflated through InflateStorage with inflateCap, which refuses it at
// its first bytes when they are no container's ("File is not a storage file") or when
// its index lies or reaches past the cap (the cap's error), and stops where the
// container ends, so a small file that claims gigabytes costs a few bytes inflated and
// leaves no spill file. Past the cap anyway, it raises the cap's error (what is
// inflated goes to disk, not memory).
// A missing file raises "Cannot find file "<name>""; damaged input raises its reason
// (a container error, "Damaged compressed data", the cap's message) and leaves the
// document cleared with no pages. The document is not yet prepared for editing
// (PrepareLoadedDocument) and Modified is left false.
void LoadProjectFile(TdtpDocument& document, const std::string& fileName,
                     int64_t inflateCap = TsdStorage::MaxStorageSize);

// The document work that follows a successful load (the window does the rest: settings,
// paper, the recent-files list, library views):
//   zoom to the page width; the page size copied to the default page size; thumbnails
//   160 x 110 stored with the document; a first page named "Front" loses its name (it
//   then shows its number); ArchiveDirect off; the render resolution 300 dpi
//   (RenderDpm() 11.811024f); the undo lists cleared, AutoPageUpdate off, Modified
//   false. And the pictures' rule, on each page as it is read (the first one now, the
//   others when they become current; installed as the document's OnPageRead): each
//   crop bitmap directly on the page with an empty picture gets its placeholder text
//   placeholderText in 8 pt "Tahoma", and the pictures' storage is set as
//   ApplyPictureStorage sets it; undo off, the page left unmodified.
// Undo is off while it works and in its old state afterwards.
struct TLoadPreparation {
  bool StorageExternal = false;   // the "Storage External" setting
  std::u16string PlaceholderText; // the language's "strplaceimage"
  // Called for each page read after the preparation (pages are read when they first
  // become current), once the rule has been applied to it.
  std::function<void(TdtpPage&)> PageReadLater;
};
void PrepareLoadedDocument(TdtpDocument& document, const TLoadPreparation& preparation);

// The storage rule of the crop bitmaps directly on every page: linked to their file
// (External) when storageExternal is on and the picture was not changed in the retouch
// editor (ModifiedEditor), else Embedded. A picture without a file is written Embedded
// by its resource all the same; a link whose file is gone (nothing to embed) stays a
// link. Undo is off while it runs. A page whose pictures it
// changes is written by the next save (StoredFormOutdated). A page not read yet is
// read only when its stored stream holds what the rule would change ("<Storage>External"
// with the setting off; with it on any "<Storage>", linked pages being small), which a
// search of its bytes finds; the answer is remembered per page until the setting
// changes (while the preparation's rule is installed).
void ApplyPictureStorage(TdtpDocument& document, bool storageExternal);

// The extensions previewed as projects: ".vlr", ".cst", ".ort", in any letter case.
bool IsProjectPreviewFile(const std::string& fileName);

// The decoded "thumb" of a project file, read through a storage of its own; nullptr
// when the file is no container, has no "thumb" or the thumb does not decode. Never
// raises for bad input.
std::unique_ptr<TBitmap32> ReadProjectPreview(const std::string& fileName);

}  // namespace orv
