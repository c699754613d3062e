// The speaker model for the page's audio worklet: a module of its own, small
// and without the game, that the worklet instantiates on the audio thread.
// The game's thread posts the tone calls; the worklet renders each block here.
#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "platform/speaker/speaker_model.h"

namespace {

// The audio worklet renders blocks of 128 frames; room for larger ones too.
constexpr std::size_t MAX_BLOCK_FRAMES = 4096;

std::unique_ptr<coilix::SpeakerModel> model;
std::vector<float> block(MAX_BLOCK_FRAMES);

}  // namespace

extern "C" {

__attribute__((export_name("speaker_open"))) void speaker_open(int sample_rate_hz) {
    coilix::SpeakerSettings settings{};
    settings.sample_rate_hz = sample_rate_hz;
    // An audio worklet renders 128 frames at a time, but the browser may
    // hand them to the device in larger buffers.
    settings.timing.lead_ms = 30.0;
    settings.timing.min_lead_ms = 15.0;
    settings.timing.max_lead_ms = 60.0;
    model = std::make_unique<coilix::SpeakerModel>(settings);
}

__attribute__((export_name("speaker_tone"))) void speaker_tone(int freq_hz, double game_ms,
                                                               double real_ms) {
    if (!model) {
        return;
    }
    if (freq_hz > 0) {
        model->start_tone(freq_hz, game_ms, real_ms);
    } else {
        model->stop_tone(game_ms, real_ms);
    }
}

// The samples of the next frames, rendered as asked for at real_ms.
__attribute__((export_name("speaker_render"))) float* speaker_render(int frames, double real_ms) {
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(frames, 0)), block.size());
    if (!model) {
        std::fill_n(block.begin(), count, 0.0f);
    } else {
        model->render(std::span<float>(block.data(), count), real_ms);
    }
    return block.data();
}
}
