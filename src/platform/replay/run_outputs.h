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

// Every speaker call of a run, a line "<ms> <freq_hz>" each (0: silence).
class ToneLog {
  public:
    // Empty, error set, when the file cannot be made.
    static std::unique_ptr<ToneLog> open(const std::string& path, std::string& error);

    // Both return why the log could not be written, or empty.
    std::string log(std::int64_t time_ms, int freq_hz);
    std::string close();

  private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    ToneLog(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}

    std::string path_{};
    std::unique_ptr<std::FILE, CloseFile> file_{};
};

}  // namespace coilix
