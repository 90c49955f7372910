#include "platform/metafile/metafile_player.h"

namespace orv {

struct TMetafilePlayer::TImpl {
  const TMetafile* Picture = nullptr;
  bool Failed = false;
};

TMetafilePlayer::TMetafilePlayer(const TMetafile& picture, TBitmap32&, const TRect&) : FImpl(new TImpl) {
  FImpl->Picture = &picture;
}
TMetafilePlayer::~TMetafilePlayer() = default;
size_t TMetafilePlayer::RecordCount() const { return FImpl->Picture->RecordCount(); }
bool TMetafilePlayer::PlayRecord(size_t) { return !FImpl->Failed; }
bool TMetafilePlayer::Play() { return !FImpl->Failed; }
bool TMetafilePlayer::Failed() const { return FImpl->Failed; }
TMetafileSelection TMetafilePlayer::CurrentSelection() const { return {}; }
void TMetafilePlayer::SelectPen(const TMetafilePen&) {}
void TMetafilePlayer::SelectBrush(const TMetafileBrush&) {}
void TMetafilePlayer::RestoreSelection(const TMetafileSelection&) {}
void TMetafilePlayer::RestorePen(const TMetafileSelection&) {}
void TMetafilePlayer::RestoreBrush(const TMetafileSelection&) {}

bool PlayMetafile(const TMetafile& picture, TBitmap32& target, const TRect& dest, const TMetafilePen*,
                  const TMetafileBrush*) {
  TMetafilePlayer player(picture, target, dest);
  return player.Play();
}

}  // namespace orv
