#pragma once

// The calls between the game's web backend and the page's own script
// (web/host.js, the object `CoilixHost`). Only the web backend includes it.

#include <cstdint>

#include "platform/keyboard/hid_keyboard.h"

namespace coilix::web {

// Gives the browser back its turn until performance.now() reaches deadline_ms,
// or until a key arrives when wake_on_key is set.
void sleep_until(double deadline_ms, bool wake_on_key);

double now_ms();

// A key event from the page's queue, oldest first, and the moment it
// happened on the clock of now_ms.
bool next_key(HidKeyEvent& event, double& at_ms);
void toggle_fullscreen();
// The Pause key's state, shown beside the game's screen.
void show_paused(bool paused);
// The game waits for a key on a screen that does not say so: said beside it.
void show_waiting_for_key(bool waiting);
// A wait of the game has ended (the page's benchmark measures ticks by it).
void note_wait_end();

// The screen: the page's canvas and its size in device pixels.
bool viewport_changed(int& device_w, int& device_h);
void set_geometry(int scale_factor, int x, int y, int w, int h);
void draw_rows(const std::uint8_t* rgba, int first_row, int end_row);

void speaker_tone(int freq_hz, double game_ms);

// Stores the folder's changes in its copy in the browser's database. (The
// page loads that copy itself, before the game starts, while the WebAssembly
// still compiles.)
bool save_files(const char* folder);
// Whether the folder is the one the browser keeps, which the page's other
// tabs share (a script's run keeps its files in memory, apart).
bool files_shared();
// Holds the lock on the folder that every tab of the page takes before it
// changes a file, so that no other tab's change comes in between; given
// back by unlock_files. A browser without such locks holds nothing.
void lock_files();
void unlock_files();
// Loads the folder from the browser's database over the copy in memory.
bool load_files(const char* folder);

// The replay of the test mode: the canvas as colour numbers at a game time,
// and the end of the run with the tone log.
void take_shot(std::int64_t time_ms);
void run_finished(int status, const char* tone_log_path);
// One written entry of the table a ranked run left, which the page submits
// with the run's recording. The name is its bytes, unchanged.
void claim_entry(int level, int place, const char* name, int name_bytes, std::int32_t score);
// Gives the browser its turn for good: the run is over where it stands.
void sleep_forever();

}  // namespace coilix::web
