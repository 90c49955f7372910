// Writes the sRGB profile that ships beside the program: LittleCMS's built-in sRGB,
// described as "sRGB IEC61966-2.1" in English for the US. The header's date is fixed so
// that every build writes the same bytes.
//   srgb_profile <output file>
#include <lcms2.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

bool SetText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  const bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
  if (mlu) cmsMLUfree(mlu);
  return ok;
}

void PutBig16(std::vector<unsigned char>& bytes, size_t at, unsigned value) {
  bytes[at] = static_cast<unsigned char>(value >> 8);
  bytes[at + 1] = static_cast<unsigned char>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: srgb_profile <output file>\n");
    return 2;
  }
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  if (!profile) return 1;
  bool ok = SetText(profile, cmsSigProfileDescriptionTag, "sRGB IEC61966-2.1") &&
            SetText(profile, cmsSigCopyrightTag, "No copyright, use freely");
  cmsUInt32Number size = 0;
  ok = ok && cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<unsigned char> bytes(size);
  ok = ok && size >= 128 && cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  if (!ok) {
    std::fprintf(stderr, "srgb_profile: the profile could not be made\n");
    return 1;
  }
  // Creation date and time, bytes 24..35: 2026-01-01 00:00:00.
  const unsigned date[6] = {2026, 1, 1, 0, 0, 0};
  for (size_t i = 0; i < 6; ++i) PutBig16(bytes, 24 + 2 * i, date[i]);

  const std::filesystem::path out(argv[1]);
  std::error_code ec;
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
  const std::filesystem::path temp = out.string() + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (ok) std::filesystem::rename(temp, out, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    std::fprintf(stderr, "srgb_profile: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
