/*
 * Turns a run's changing screen into an animated GIF, holding each frame back until the next one
 * tells how long it lasts. After Open, Observe keeps the latest picture and its start time, and
 * passes it to ShowFromTick once it is replaced, if a tick fell while it lasted. ShowFromTick
 * writes the pending frame when a different picture follows; Close writes the last one. The
 * encoder's bytes come back through CollectOutput into out_, and the file is committed only at the
 * end of Close. Once failed_ is set, no further frame is started.
 */
#include "backends/replay/film.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/machine.h"
#include "machine/palette.h"

namespace orvex {
namespace {

constexpr double kTickMs = 20;    // film time between two pictures
constexpr int kMaxDelay = 65535;  // hundredths in one frame's delay field
constexpr std::size_t kOutputBuffer = std::size_t{1} << 16;
constexpr double kLongestFilmMs = 1099511627776.0;  // 2^40

struct Rect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
};

Rect Changed(const ScreenImage& a, const ScreenImage& b) {
  Rect r{kScreenWidth, kScreenHeight, -1, -1};
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* pa = a.data() + y * kScreenWidth;
    const uint8_t* pb = b.data() + y * kScreenWidth;
    if (std::memcmp(pa, pb, kScreenWidth) == 0) continue;
    // The memcmp above found a difference in this row, so both scans stop without a bounds check.
    int x0 = 0, x1 = kScreenWidth - 1;
    while (pa[x0] == pb[x0]) ++x0;
    while (pa[x1] == pb[x1]) --x1;
    r.left = std::min(r.left, x0);
    r.right = std::max(r.right, x1);
    r.top = std::min(r.top, y);
    r.bottom = y;
  }
  return r;
}

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "cannot encode it";
}

}  // namespace

bool Film::Fits(uint64_t ms, Options options) { return static_cast<double>(ms) / options.speed <= kLongestFilmMs; }

// A film dropped without Close still frees giflib's state; the file is not committed here.
Film::~Film() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool Film::Open(const std::string& file, Options options, std::string& error) {
  // Written as !(speed > 0) so that NaN is refused too.
  if (options.scale < 1 || options.scale > 8 || !(options.speed > 0) || !std::isfinite(options.speed)) {
    error = "the film's scale must be 1 to 8 and its speed above 0";
    return false;
  }
  options_ = options;
  path_ = file;
  if (!file_.Create(file)) {
    error = "cannot write the film " + file + ": " + file_.error();
    return false;
  }
  int code = 0;
  // giflib keeps `this` as UserData for CollectOutput, so the film must stay at this address while
  // gif_ is open.
  gif_ = EGifOpen(this, CollectOutput, &code);
  if (gif_ == nullptr) {
    error = "cannot write the film " + file + ": " + GifError(code);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  GifColorType colours[256];
  for (std::size_t i = 0; i < 256; ++i) colours[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  bool ok = map != nullptr &&
            EGifPutScreenDesc(gif_, kScreenWidth * options_.scale, kScreenHeight * options_.scale, 8, 0, map) == GIF_OK;
  // The screen descriptor holds its own copy of the map, so this one is freed on success and
  // failure alike.
  GifFreeMapObject(map);
  // Played over and over, as such films are shown on a page.
  static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType loop[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif_, sizeof netscape, netscape) == GIF_OK &&
       EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
  if (!ok) {
    MarkFailed(gif_->Error);
    error = "cannot write the film " + file + ": " + error_;
    return false;
  }
  row_.resize(static_cast<std::size_t>(kScreenWidth * options_.scale));
  return true;
}

// The first tick at or after `ms`. At speed 1, 45 ms gives tick 3 (60 ms); at speed 2 a tick spans
// 40 virtual ms, so 45 gives tick 2.
uint64_t Film::TickOf(uint64_t ms) const {
  return static_cast<uint64_t>(std::ceil(static_cast<double>(ms) / (kTickMs * options_.speed)));
}

void Film::Observe(const Machine& m, uint64_t ms) {
  if (gif_ == nullptr || failed_) return;
  const MouseDriver& d = m.mouse;
  Key key{m.screen.generation, PointerColumn(d), PointerRow(d), d.hotX, d.hotY,
          PointerVisible(d),   d.screenMask,     d.cursorMask};
  // An equal key means an equal view, which saves composing and comparing whole pictures at every
  // poll.
  if (started_ && key == key_) return;
  key_ = key;
  ScreenImage now;
  ComposeView(m.screen, d, now);
  if (!started_) {
    current_ = now;
    currentMs_ = ms;
    started_ = true;
    return;
  }
  if (now == current_) return;
  // A script line is observed at its own time, which may lie before the last change; time must not
  // run backwards here.
  ms = std::max(ms, currentMs_);
  // The picture so far is seen only if a tick falls while it lasts.
  uint64_t tick = TickOf(currentMs_);
  // At speed 1 a picture lasting from 45 to 58 ms is dropped, as tick 3 is at 60; lasting to 61,
  // it is shown from tick 3.
  if (static_cast<double>(tick) * kTickMs * options_.speed < static_cast<double>(ms)) ShowFromTick(current_, tick);
  current_ = now;
  currentMs_ = ms;
}

void Film::ShowFromTick(const ScreenImage& image, uint64_t tick) {
  if (havePending_ && image == pending_) return;
  // A tick is two hundredths of a second, the unit of GIF delays.
  if (havePending_) WritePending(2 * tick);
  pending_ = image;
  pendingTick_ = tick;
  havePending_ = true;
}

int Film::CollectOutput(GifFileType* gif, const uint8_t* bytes, int size) {
  auto* film = static_cast<Film*>(gif->UserData);
  film->out_.insert(film->out_.end(), bytes, bytes + size);
  // Returning fewer bytes than `size` tells giflib that the write failed.
  if (film->out_.size() >= kOutputBuffer && !film->Flush()) return 0;
  return size;
}

bool Film::Flush() {
  bool written = file_.Write(out_);
  out_.clear();
  return written;
}

void Film::MarkFailed(int gifError) {
  if (!failed_) error_ = !file_.error().empty() ? file_.error() : GifError(gifError);
  failed_ = true;
}

void Film::WritePending(uint64_t endHundredths) {
  if (failed_) return;
  Rect r = Changed(written_, pending_);
  // The viewer has no picture yet, so the first frame covers the whole screen, whatever written_
  // holds.
  if (framesWritten_ == 0) r = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  if (r.right < r.left) r = {0, 0, 0, 0};  // nothing changed: one pixel as it is
  // Measured from the total already written, not from the last picture's length, so rounding does
  // not add up over the film.
  uint64_t delay = endHundredths > hundredthsWritten_ ? endHundredths - hundredthsWritten_ : 0;
  const int s = options_.scale;
  int width = r.right - r.left + 1, height = r.bottom - r.top + 1;
  // Inside the rectangle, the pixels that stay as they were go in as a
  // colour the frame does not use, marked transparent: long runs of one
  // code pack far better.
  int transparent = NO_TRANSPARENT_COLOR;
  ScreenImage image = pending_;
  if (framesWritten_ > 0) {
    std::array<bool, 256> used{};
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) {
        std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
        // Only colours of changed pixels count as used: a colour found solely in unchanged pixels
        // can serve as the transparent one. If all 256 are used, the rectangle is stored in full.
        if (pending_[i] != written_[i]) used[pending_[i]] = true;
      }
    auto unused = std::find(used.begin(), used.end(), false);
    if (unused != used.end()) {
      transparent = static_cast<int>(unused - used.begin());
      for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
          std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
          if (pending_[i] == written_[i]) image[i] = static_cast<uint8_t>(transparent);
        }
    }
  }
  bool firstPart = true;
  // A delay beyond one frame's field goes on in frames that change nothing.
  do {
    // A delay of 70000 becomes a frame of 65535 and a one-pixel frame of 4465. The loop runs once
    // even for a delay of 0, so the picture is still drawn.
    uint64_t part = std::min<uint64_t>(delay, kMaxDelay);
    delay -= part;
    GraphicsControlBlock gcb{};
    // Each frame must stay on screen, since later rectangles and their transparent pixels build on
    // it.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = static_cast<int>(part);
    gcb.TransparentColor = firstPart ? transparent : NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    std::size_t length = EGifGCBToExtension(&gcb, ext);
    Rect partRect = firstPart ? r : Rect{0, 0, 0, 0};
    int w = firstPart ? width : 1, h = firstPart ? height : 1;
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), ext) != GIF_OK ||
        EGifPutImageDesc(gif_, partRect.left * s, partRect.top * s, w * s, h * s, false, nullptr) != GIF_OK) {
      MarkFailed(gif_->Error);
      return;
    }
    for (int y = partRect.top; y < partRect.top + h; ++y) {
      // The extra frames have no transparent colour, so they take their pixel from pending_; in
      // `image` it may have been replaced by the transparent index.
      const uint8_t* src = (firstPart ? image : pending_).data() + y * kScreenWidth + partRect.left;
      for (int x = 0; x < w; ++x) std::fill_n(row_.begin() + x * s, s, src[x]);
      for (int k = 0; k < s; ++k)
        if (EGifPutLine(gif_, row_.data(), w * s) != GIF_OK) {
          MarkFailed(gif_->Error);
          return;
        }
    }
    ++framesWritten_;
    firstPart = false;
  } while (delay > 0);
  written_ = pending_;
  hundredthsWritten_ = std::max(hundredthsWritten_, endHundredths);
}

bool Film::Close(uint64_t ms, std::string& error) {
  if (gif_ == nullptr) return true;
  if (started_ && !failed_) {
    uint64_t tick = TickOf(currentMs_);
    // The last picture counts if a tick falls before the end. A run too short for that, with
    // nothing pending, still gets its picture from tick 0, so WritePending has a frame to write.
    if (static_cast<double>(tick) * kTickMs * options_.speed < static_cast<double>(ms))
      ShowFromTick(current_, tick);
    else if (!havePending_)
      ShowFromTick(current_, 0);
    // The end is rounded to the hundredth, not to a tick: 1234 ms at speed 1 ends the film at 123.
    WritePending(static_cast<uint64_t>(std::llround(static_cast<double>(ms) / options_.speed / 10)));
  }
  int code = 0;
  if (EGifCloseFile(gif_, &code) != GIF_OK) MarkFailed(code);
  gif_ = nullptr;
  // Flush comes after EGifCloseFile, which still emits the GIF's trailer through CollectOutput.
  // Commit is reached only if every byte was written.
  if (!failed_ && !(Flush() && file_.Commit())) {
    failed_ = true;
    error_ = file_.error();
  }
  if (failed_) {
    error = "cannot write the film " + path_ + ": " + error_;
    return false;
  }
  return true;
}

}  // namespace orvex
