/*
 * Carries the web backend's calls over to the page's script and turns its answers into plain C++
 * values. Almost every public function wraps a JavaScript body that takes only numbers: flags go
 * as 0 or 1, buffers and strings as addresses in the WebAssembly memory, and a compound answer
 * comes back packed into one int. Bodies made with EM_ASYNC_JS suspend the C++ caller until their
 * promise settles, while the browser does other work; the EM_JS ones run straight through.
 */
#include "platform/web/host.h"

#include <emscripten.h>

namespace coilix::web {

namespace {

// The bodies are JavaScript, which clang-format would break.
// clang-format off
EM_ASYNC_JS(void, host_sleep_until, (double deadline_ms, int wake_on_key), {
    await CoilixHost.sleepUntil(deadline_ms, wake_on_key !== 0);
});

// -1 when no key waits; else the key's fields packed into one number, and
// the moment it happened at at_ms.
EM_JS(int, host_next_key, (double* at_ms), { return CoilixHost.nextKey(HEAPF64, at_ms); });

EM_JS(void, host_toggle_fullscreen, (), { CoilixHost.toggleFullscreen(); });

EM_JS(void, host_show_paused, (int paused), { CoilixHost.showPaused(paused !== 0); });

EM_JS(void, host_show_waiting_for_key, (int waiting),
      { CoilixHost.showWaitingForKey(waiting !== 0); });

EM_JS(void, host_note_wait_end, (), { CoilixHost.noteWaitEnd(); });

// -1 when the viewport is as before; else width * 65536 + height.
EM_JS(int, host_viewport_changed, (), { return CoilixHost.viewportChanged(); });

EM_JS(void, host_set_geometry, (int scale_factor, int x, int y, int w, int h), {
    CoilixHost.setGeometry(scale_factor, x, y, w, h);
});

// The rows run from first_row up to but not including end_row, and rgba is the address of row 0
// even when only later rows are drawn.
EM_JS(void, host_draw_rows, (const std::uint8_t* rgba, int first_row, int end_row), {
    CoilixHost.drawRows(HEAPU8, rgba, first_row, end_row);
});

EM_JS(void, host_speaker_tone, (int freq_hz, double game_ms), {
    CoilixHost.speakerTone(freq_hz, game_ms);
});

// The second argument is the direction: false stores the folder in the database, true in
// host_load_files reads it back.
EM_ASYNC_JS(int, host_save_files, (const char* folder), {
    return await CoilixHost.syncFiles(UTF8ToString(folder), false) ? 1 : 0;
});

EM_ASYNC_JS(int, host_load_files, (const char* folder), {
    return await CoilixHost.syncFiles(UTF8ToString(folder), true) ? 1 : 0;
});

EM_JS(int, host_files_shared, (), { return CoilixHost.filesShared() ? 1 : 0; });

EM_ASYNC_JS(void, host_lock_files, (), { await CoilixHost.lockFiles(); });

EM_JS(void, host_unlock_files, (), { CoilixHost.unlockFiles(); });

// This promise never settles, so the caller is never resumed and no destructor on its stack runs.
EM_ASYNC_JS(void, host_sleep_forever, (), { await new Promise(() => {}); });

EM_JS(void, host_take_shot, (double time_ms), { CoilixHost.takeShot(time_ms); });

EM_JS(void, host_run_finished, (int status, const char* tone_log_path), {
    CoilixHost.runFinished(status, tone_log_path ? UTF8ToString(tone_log_path) : "");
});

// subarray gives a view of the memory, not a copy: its bytes hold only until the game changes them
// or the memory grows.
EM_JS(void, host_claim_entry, (int level, int place, const char* name, int name_bytes, int score), {
    CoilixHost.claimEntry(level, place, HEAPU8.subarray(name, name + name_bytes), score);
});

// clang-format on

// Key fields in the packed number, low bits first.
constexpr int USAGE_BITS = 0xff;
// The letter takes bits 8 to 15 and the flags bits 16 to 22, which leaves the sign bit clear, so
// no key looks like the -1 of an empty queue. The page must pack with the same layout.
constexpr int LETTER_SHIFT = 8;
constexpr int FLAG_SHIFT = 1 << 16;
constexpr int FLAG_CTRL = 1 << 17;
constexpr int FLAG_ALT = 1 << 18;
constexpr int FLAG_CAPS = 1 << 19;
constexpr int FLAG_NUM = 1 << 20;
constexpr int FLAG_REPEAT = 1 << 21;
constexpr int FLAG_RELEASE = 1 << 22;

}  // namespace

void sleep_until(double deadline_ms, bool wake_on_key) {
    host_sleep_until(deadline_ms, wake_on_key ? 1 : 0);
}

double now_ms() {
    return emscripten_get_now();
}

bool next_key(HidKeyEvent& event, double& at_ms) {
    // For example, 0x406104 is usage 4, letter 0x61 ('a') and the release flag. When the queue is
    // empty, event stays as it was.
    const int packed = host_next_key(&at_ms);
    if (packed < 0) {
        return false;
    }
    event.usage = packed & USAGE_BITS;
    event.layout_letter = static_cast<char>((packed >> LETTER_SHIFT) & 0xff);
    event.mods.shift = (packed & FLAG_SHIFT) != 0;
    event.mods.ctrl = (packed & FLAG_CTRL) != 0;
    event.mods.alt = (packed & FLAG_ALT) != 0;
    event.mods.caps_lock = (packed & FLAG_CAPS) != 0;
    event.mods.num_lock = (packed & FLAG_NUM) != 0;
    // Release is tested first, so it wins if the repeat flag is set too.
    if ((packed & FLAG_RELEASE) != 0) {
        event.action = KeyAction::release;
    } else {
        event.action = (packed & FLAG_REPEAT) != 0 ? KeyAction::repeat : KeyAction::press;
    }
    return true;
}

void toggle_fullscreen() {
    host_toggle_fullscreen();
}

void show_paused(bool paused) {
    host_show_paused(paused ? 1 : 0);
}

void show_waiting_for_key(bool waiting) {
    host_show_waiting_for_key(waiting ? 1 : 0);
}

void note_wait_end() {
    host_note_wait_end();
}

bool viewport_changed(int& device_w, int& device_h) {
    const int packed = host_viewport_changed();
    if (packed < 0) {
        return false;
    }
    // 1280 x 720 arrives as 83886800: the upper bits give 1280, the low 16 give 720. The width
    // must stay below 32768, or the sign bit would make it read as no change.
    device_w = packed >> 16;
    device_h = packed & 0xffff;
    return true;
}

void set_geometry(int scale_factor, int x, int y, int w, int h) {
    host_set_geometry(scale_factor, x, y, w, h);
}

void draw_rows(const std::uint8_t* rgba, int first_row, int end_row) {
    host_draw_rows(rgba, first_row, end_row);
}

void speaker_tone(int freq_hz, double game_ms) {
    host_speaker_tone(freq_hz, game_ms);
}

bool save_files(const char* folder) {
    return host_save_files(folder) != 0;
}

bool load_files(const char* folder) {
    return host_load_files(folder) != 0;
}

bool files_shared() {
    return host_files_shared() != 0;
}

void lock_files() {
    host_lock_files();
}

void unlock_files() {
    host_unlock_files();
}

void take_shot(std::int64_t time_ms) {
    // JavaScript takes a double as an ordinary number, and it holds whole milliseconds exactly up
    // to 2^53.
    host_take_shot(static_cast<double>(time_ms));
}

void run_finished(int status, const char* tone_log_path) {
    host_run_finished(status, tone_log_path);
}

void claim_entry(int level, int place, const char* name, int name_bytes, std::int32_t score) {
    host_claim_entry(level, place, name, name_bytes, score);
}

void sleep_forever() {
    host_sleep_forever();
}

}  // namespace coilix::web
