/*
 * Reports the main display's current mode and its supported modes, read from SDL's video subsystem
 * or from a source set by Display_SetModeSource. getSupportedModes filters, sorts and removes
 * repeats, and supportsMode and getClosestMode search its result. Every SDL query first starts
 * video through Display_StartVideo, and the getters return 0 when it cannot start.
 */
#include "brisvel/window/Display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

Display sMainDisplay;
// Null: getSupportedModes lists SDL's modes for display 0.
DisplayModeSource sModeSource = nullptr;

enum { kMaxRawModes = 512 };

// Runs fn with SDL's video subsystem up.
template <typename Fn>
void WithVideo(Fn fn) {
    if (Display_StartVideo()) fn();
}

int BitsOfFormat(Uint32 format) {
    // 24-bit colour in 4-byte pixels counts as 32 bits, as the display reports it.
    return int(SDL_BYTESPERPIXEL(format)) * 8;
}

bool CurrentMode(SDL_DisplayMode* mode) {
    bool ok = false;
    // False, with mode unwritten, when video did not start or SDL fails.
    WithVideo([&] { ok = SDL_GetCurrentDisplayMode(0, mode) == 0; });
    return ok;
}

int SDLModes(DisplayMode* out, int max) {
    int count = 0;
    WithVideo([&] {
        int n = SDL_GetNumDisplayModes(0);
        // Stops at max or at the first index SDL cannot read, so count is the number of modes
        // written.
        for (int i = 0; i < n && count < max; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) != 0) break;
            out[count].width = m.w;
            out[count].height = m.h;
            out[count].bitsPerPixel = BitsOfFormat(m.format);
            out[count].refreshRate = m.refresh_rate;
            ++count;
        }
    });
    return count;
}

int CompareModes(const DisplayMode& a, const DisplayMode& b) {
    if (a.width != b.width) return a.width < b.width ? -1 : 1;
    if (a.height != b.height) return a.height < b.height ? -1 : 1;
    // Bits per pixel and refresh rate order modes only when either mode has the flag; with flags
    // 0, 1920x1080x32 and 1920x1080x16 compare equal.
    if (((a.flags | b.flags) & kDisplayModeHasBitsPerPixel) && a.bitsPerPixel != b.bitsPerPixel)
        return a.bitsPerPixel < b.bitsPerPixel ? -1 : 1;
    if (((a.flags | b.flags) & kDisplayModeHasRefreshRate) && a.refreshRate != b.refreshRate)
        return a.refreshRate < b.refreshRate ? -1 : 1;
    return 0;
}

bool SameUnder(const DisplayMode& a, const DisplayMode& b, DisplayModeFlags flags) {
    if (a.width != b.width || a.height != b.height) return false;
    if ((flags & kDisplayModeHasBitsPerPixel) && a.bitsPerPixel != b.bitsPerPixel) return false;
    if ((flags & kDisplayModeHasRefreshRate) && a.refreshRate != b.refreshRate) return false;
    return true;
}

}  // namespace

int Display::getWidth() const {
    SDL_DisplayMode mode;
    return CurrentMode(&mode) ? mode.w : 0;
}

int Display::getHeight() const {
    SDL_DisplayMode mode;
    return CurrentMode(&mode) ? mode.h : 0;
}

int Display::getBitsPerPixel() const {
    SDL_DisplayMode mode;
    return CurrentMode(&mode) ? BitsOfFormat(mode.format) : 0;
}

bool Display::getSupportedModes(FlexArray<DisplayMode>* out, DisplayModeFlags flags) const {
    out->clear();
    DisplayMode* raw = new DisplayMode[kMaxRawModes];
    int n = sModeSource ? sModeSource(raw, kMaxRawModes) : SDLModes(raw, kMaxRawModes);
    if (n > kMaxRawModes) n = kMaxRawModes;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // Compacts in place: kept never passes i, so each write lands on a slot already read.
        if (raw[i].bitsPerPixel < 16) continue;
        DisplayMode m = raw[i];
        m.reserved = 0;
        // All kept modes carry the caller's two flag bits, so the sort and the repeat check below
        // weigh the same fields for each.
        m.flags = flags & 3;
        raw[kept++] = m;
    }
    // Stable, so modes equal under the flags keep source order and the first of them is the one
    // kept. With flags 2, 1920x1080@144 and 1920x1080@60 sort as @60, @144 and both stay; with
    // flags 0 only the first listed survives.
    std::stable_sort(raw, raw + kept, [](const DisplayMode& a, const DisplayMode& b) { return CompareModes(a, b) < 0; });
    for (int i = 0; i < kept; ++i) {
        if (i > 0 && SameUnder(raw[i], raw[i - 1], flags)) continue;
        out->append(raw[i]);
    }
    delete[] raw;
    return out->count > 0;
}

bool Display::supportsMode(const DisplayMode& mode) const {
    FlexArray<DisplayMode> modes;
    // Only width, height and the fields flagged in mode must match.
    getSupportedModes(&modes, mode.flags);
    for (const DisplayMode& m : modes)
        if (SameUnder(m, mode, mode.flags)) return true;
    return false;
}

bool Display::getClosestMode(DisplayMode* out, const DisplayMode& wanted) const {
    FlexArray<DisplayMode> modes;
    if (!getSupportedModes(&modes, wanted.flags)) return false;
    int best = -1;
    bool bestFits = false;
    for (int i = 0; i < modes.count; ++i) {
        const DisplayMode& m = modes[i];
        if ((wanted.flags & kDisplayModeHasBitsPerPixel) && m.bitsPerPixel != wanted.bitsPerPixel) continue;
        if ((wanted.flags & kDisplayModeHasRefreshRate) && m.refreshRate != wanted.refreshRate) continue;
        bool fits = m.width >= wanted.width && m.height >= wanted.height;
        bool take;
        // Trace for wanted 1000x700 over the sorted 800x600, 1024x768, 1280x720: 800x600 is taken
        // first, 1024x768 fits where it does not and replaces it, 1280x720 fits but is wider, so
        // 1024x768 wins.
        if (best < 0) {
            take = true;
        } else if (fits && !bestFits) {
            take = true;
        } else if (fits) {
            // Among modes that hold the wanted size the smallest wins: smaller
            // in width, or as wide and smaller in height. (Smaller in either
            // would let a wider, lower mode replace a narrower, taller one.)
            const DisplayMode& b = modes[best];
            take = m.width < b.width || (m.width == b.width && m.height < b.height);
        } else if (!bestFits) {
            // Among modes too small the largest wins.
            const DisplayMode& b = modes[best];
            take = m.width > b.width || m.height > b.height;
        } else {
            take = false;
        }
        if (take) {
            best = i;
            bestFits = fits;
        }
    }
    if (best >= 0) {
        *out = modes[best];
        return true;
    }
    // No mode had the flagged depth or rate, so the search is retried on size alone. The retry has
    // flags 0, so it cannot recurse again, and its result carries flags 0.
    if (wanted.flags == 0) return false;
    DisplayMode any = wanted;
    any.flags = 0;
    return getClosestMode(out, any);
}

bool Display::enterMode(const DisplayMode&) { return false; }

bool Display::exitMode() {
    if (!modeChanged) return true;
    // Full-screen windows use the desktop's own mode, so there is nothing
    // left to restore once the window is gone.
    modeChanged = false;
    Kernel_Log("display: restored original mode");
    return true;
}

Display* Display_GetMainDisplay() { return &sMainDisplay; }

bool Display_StartVideo() {
    static bool sStarted = false;
    // Returns early only while SDL still reports video as up, so a subsystem shut down elsewhere
    // is started again on the next call.
    if (sStarted && SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Closing the window asks the program to quit through the system
    // delegate; SDL must not post a quit of its own as well.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Kernel_Log("display: %s", SDL_GetError());
        return false;
    }
    sStarted = true;
    return true;
}

bool Display_DescribeMode(char* buffer, int size, const DisplayMode& mode) {
    // Flags 3 gives "1920x1080x32 @ 60Hz" and flags 0 gives "1920x1080".
    switch (mode.flags & 3) {
        case 3: return String_Printf(buffer, size, "%dx%dx%d @ %dHz", mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate);
        case 2: return String_Printf(buffer, size, "%dx%d @ %dHz", mode.width, mode.height, mode.refreshRate);
        case 1: return String_Printf(buffer, size, "%dx%dx%d", mode.width, mode.height, mode.bitsPerPixel);
        default: return String_Printf(buffer, size, "%dx%d", mode.width, mode.height);
    }
}

bool Display_ParseMode(DisplayMode* mode, const char* text) {
    if (!mode || !text) return false;
    int width = 0, height = 0, bits = 0, rate = 0;
    // Spaces in the format match any whitespace or none: "1280x720" fills 2 fields,
    // "1920x1080x32@60Hz" fills 4, and "1920x1080@60" stops at 2.
    int n = std::sscanf(text, " %d x %d x %d @ %d Hz ", &width, &height, &bits, &rate);
    // Rejected text, including sizes under 64, leaves *mode unwritten; fields not parsed keep
    // their old values.
    if (n < 2 || width < 64 || height < 64) return false;
    mode->width = width;
    mode->height = height;
    mode->flags = 0;
    if (n >= 3) {
        mode->bitsPerPixel = bits;
        mode->flags = kDisplayModeHasBitsPerPixel;
    }
    if (n >= 4) {
        mode->refreshRate = rate;
        mode->flags = kDisplayModeHasBitsPerPixel | kDisplayModeHasRefreshRate;
    }
    return true;
}

void Display_ExitModeOfMainDisplay() { sMainDisplay.exitMode(); }

// The source stays in force for every later query.
void Display_SetModeSource(DisplayModeSource source) { sModeSource = source; }

}  // namespace brisvel
