// orvex-convert on the editor's own files: what the editor saves becomes a
// PNG of exactly its preview, and a PNG made elsewhere loads in the editor.
#include <gtest/gtest.h>
#include <png.h>

#include "convert/convert_harness.h"
#include "files/files_harness.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

TEST(ConvertWithEditor, SavedSpriteBecomesItsPreview) {
  Session run;
  run.New(12, 8).Colour(40).Click(Session::kFill).CellAt(0, 0);
  run.Colour(83).CellAt(11, 0).Colour(200).CellAt(0, 7).Colour(15).CellAt(5, 3).Shot("drawn");
  run.Click(Session::kSave).Click(Session::kYes, 10).TypeName("pic").Click(Session::kExit);
  ReplayRun r = RunReplayWith({}, run.text);
  ASSERT_EQ(r.status, 0) << r.err;

  ConvertRun convert = RunConvert(r.dir, {"-s", "2", "pic.TPS"});
  ASSERT_EQ(convert.status, 0) << convert.err;
  ScreenImage shot = ReadShot(r.dir / "drawn.png");
  IndexedPng png = ReadIndexedPng(r.dir / "pic.png");
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 24u);
  ASSERT_EQ(png.height, 16u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(png.pixels[static_cast<std::size_t>(y * 24 + x)], At(shot, 250 + x / 2, 37 + y / 2)) << x << "," << y;
  EXPECT_EQ(At(shot, 250 + 5, 37 + 3), 15);  // the drawing really is in it
}

TEST(ConvertWithEditor, ConvertedPngLoads) {
  // An RGB picture in nearly the editor's colours, with one clear pixel.
  std::vector<int> rgba = {250, 0,   0, 255, 0, 0, 170, 255, 255, 255, 255, 255,
                           0,   250, 0, 255, 9, 9, 9,   0,   170, 85,  0,   255};
  fs::path dir = FreshDirectory();
  WriteBytes(dir / "pic.png", MakePng(Picture(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba)));
  ConvertRun convert = RunConvert(dir, {"pic.png"});
  ASSERT_EQ(convert.status, 0) << convert.err;

  Session run;
  run.Click(Session::kLoad, 10).TypeName("pic").Shot("loaded").Click(Session::kExit);
  Placed sprite;
  sprite.name = "pic.TPS";
  sprite.bytes = ReadBytes(dir / "pic.TPS");
  ReplayRun r = RunReplayWith({sprite}, run.text);
  ASSERT_EQ(r.status, 0) << r.err;
  ScreenImage shot = ReadShot(r.dir / "loaded.png");
  const int want[2][3] = {{40, 1, 15}, {48, 0, 6}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(shot, 250 + x, 37 + y), want[y][x]) << x << "," << y;
}

// The icon is what its script draws with the editor today: the committed
// sprite file and the script that made it cannot drift apart.
TEST(ConvertWithEditor, IconIsWhatItsScriptDraws) {
  fs::path source = ORVEX_SOURCE_DIR;
  ReplayRun r = RunReplayWith({}, ReadBytes(source / "data" / "icon.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string drawn = ReadBytes(r.dir / "orvex.TPS");
  ASSERT_EQ(drawn.size(), 1030u);
  EXPECT_TRUE(drawn == ReadBytes(source / "data" / "orvex.TPS"));
}

}  // namespace
}  // namespace orvex::test
