#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace coilix {

// "cannot write PATH: REASON", the reason from the failed call just made.
std::string cannot_write(const std::string& path);

// Why the file cannot be written, or empty when it can: checked before a run,
// so that a run is never wasted on an output that could not be kept. Leaves
// an existing file as it is and no new one behind.
std::string output_problem(const std::string& path);

// The tone log's line for a speaker call: "<ms> <freq_hz>", 0 for silence.
std::string tone_line(std::int64_t time_ms, int freq_hz);
// The line of a round played to its end: "<begin_ms> <end_ms> <level> <score>".
std::string round_line(std::int64_t begin_ms, std::int64_t end_ms, int level, std::int32_t score);

// A run's output written a line at a time as the run goes: the tone log
// ("<ms> <freq_hz>" for every speaker call, 0 for silence) and the rounds
// ("<begin_ms> <end_ms> <level> <score>" for every round played to its end).
class LineLog {
  public:
    // Empty, error set, when the file cannot be made.
    static std::unique_ptr<LineLog> open(const std::string& path, std::string& error);

    // Both return why the log could not be written, or empty. The line is
    // given without its end.
    std::string write(const std::string& line);
    std::string close();

  private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    LineLog(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}

    std::string path_{};
    std::unique_ptr<std::FILE, CloseFile> file_{};
};

}  // namespace coilix
