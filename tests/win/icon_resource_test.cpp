// The program's icon as Windows takes it: from veltrane.exe's resources at
// each size Windows asks for, and on the main window's class.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "tests/win/fake_sound.h"
#include "ui/icon_resource.h"
#include "ui/main_window.h"
#include "platform/game_memory_win32.h"
#include "platform/process_list_win32.h"

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon's colours, as drawn by tools/icon_generator: a flame at the
// centre, a blue square around it, nothing in the corners.
bool isFlame(const RGBQUAD& p) { return p.rgbRed > 200 && p.rgbGreen > 90 && p.rgbBlue < 140; }
bool isBlue(const RGBQUAD& p) { return p.rgbBlue > 60 && p.rgbBlue > p.rgbRed + 30; }

struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<RGBQUAD> pixels;  // top down
  const RGBQUAD& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The colour bitmap of an icon, 32 bits a pixel with its alpha.
IconPixels pixelsOf(HICON icon) {
  IconPixels out;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return out;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  out.width = bitmap.bmWidth;
  out.height = bitmap.bmHeight;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = out.width;
  format.bmiHeader.biHeight = -out.height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  const HDC dc = GetDC(nullptr);
  GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(out.height), out.pixels.data(), &format,
            DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return out;
}

void expectTheDrawing(const IconPixels& icon, int size) {
  ASSERT_EQ(icon.width, size);
  ASSERT_EQ(icon.height, size);
  EXPECT_TRUE(isFlame(icon.at(size / 2, size * 5 / 8))) << "no flame at the centre";
  EXPECT_TRUE(isBlue(icon.at(size / 6, size / 2))) << "no blue beside the flame";
  EXPECT_EQ(icon.at(0, 0).rgbReserved, 0) << "the corner is not transparent";
  EXPECT_EQ(icon.at(size / 2, size / 2).rgbReserved, 255) << "the centre is not opaque";
}

BOOL CALLBACK noteName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(reinterpret_cast<ULONG_PTR>(name));
  return TRUE;
}

struct ModuleDeleter {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};

// veltrane.exe itself, loaded for its resources only.
class ExeIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_.reset(LoadLibraryExW(VELTRANE_EXE, nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_NE(exe_, nullptr) << "cannot load " << VELTRANE_EXE << ", error " << GetLastError();
  }
  std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter> exe_;
};

// Explorer shows an exe's first icon group; it is this one, and it names
// one image for each size, each present as an icon resource.
TEST_F(ExeIconTest, ItsFirstIconGroupHoldsOneImageForEachSize) {
  std::vector<ULONG_PTR> groups;
  EnumResourceNamesW(exe_.get(), RT_GROUP_ICON, noteName, reinterpret_cast<LONG_PTR>(&groups));
  ASSERT_FALSE(groups.empty()) << "no icon group in the exe";
  EXPECT_EQ(groups.front(), static_cast<ULONG_PTR>(IDI_VELTRANE));

  const HRSRC found = FindResourceW(exe_.get(), MAKEINTRESOURCEW(IDI_VELTRANE), RT_GROUP_ICON);
  ASSERT_NE(found, nullptr);
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(exe_.get(), found)));
  ASSERT_NE(group, nullptr);
  const WORD count = *reinterpret_cast<const WORD*>(group + 4);
  ASSERT_EQ(count, std::size(kSizes));
  for (WORD i = 0; i < count; ++i) {
    // GRPICONDIRENTRY: 14 bytes, the width first (0 for 256), the id last.
    const BYTE* entry = group + 6 + 14 * i;
    const int width = entry[0] == 0 ? 256 : entry[0];
    const WORD bits = *reinterpret_cast<const WORD*>(entry + 6);
    const DWORD bytes = *reinterpret_cast<const DWORD*>(entry + 8);
    const WORD id = *reinterpret_cast<const WORD*>(entry + 12);
    SCOPED_TRACE(width);
    EXPECT_EQ(width, kSizes[i]);
    EXPECT_EQ(bits, 32);
    const HRSRC image = FindResourceW(exe_.get(), MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(image, nullptr) << "image " << id << " is missing";
    EXPECT_EQ(SizeofResource(exe_.get(), image), bytes);
  }
}

// Loaded as Windows loads it for each size, the image is the drawing at that
// size, from the DIBs and from the PNG of 256 pixels alike.
TEST_F(ExeIconTest, EverySizeLoadsAsTheDrawing) {
  for (const int size : kSizes) {
    SCOPED_TRACE(size);
    const auto icon = static_cast<HICON>(
        LoadImageW(exe_.get(), MAKEINTRESOURCEW(IDI_VELTRANE), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << "error " << GetLastError();
    expectTheDrawing(pixelsOf(icon), size);
    DestroyIcon(icon);
  }
}

// The window's class carries the icon at the large and at the small size,
// for the caption, the taskbar and Alt+Tab.
TEST(WindowIconTest, TheWindowClassCarriesTheIconAtBothSizes) {
  TrainerState state;
  Win32GameMemory memory;
  Win32ProcessList processes;
  FakeSound sound;
  MainWindow window(state, memory, processes, sound.output());
  ASSERT_TRUE(window.create(GetModuleHandleW(nullptr), SW_HIDE));
  struct Case {
    const char* name;
    int index;
    int size;
  };
  const Case cases[] = {
      {"hIcon", GCLP_HICON, GetSystemMetrics(SM_CXICON)},
      {"hIconSm", GCLP_HICONSM, GetSystemMetrics(SM_CXSMICON)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window.handle(), c.index));
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon, LoadIconW(nullptr, IDI_APPLICATION));
    expectTheDrawing(pixelsOf(icon), c.size);
  }
  MSG quit{};
  DestroyWindow(window.handle());
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace
