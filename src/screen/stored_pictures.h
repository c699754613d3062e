#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace coilix {

// The pictures the program carries in itself, in the image format of
// screen/image.h, converted from assets/*.png at build time.
extern const std::uint8_t TitlePicture[16004];    // 320 x 200
extern const std::uint8_t SpriteStrip[119];       // 90 x 5: the 18 sprites side by side
extern const std::uint8_t FrameStrip[382];        // 84 x 18: the 3 level frames side by side
extern const std::uint8_t VictoryPicture0[1564];  // 80 x 78 each
extern const std::uint8_t VictoryPicture1[1564];
extern const std::uint8_t VictoryPicture2[1564];

inline const std::array<std::span<const std::uint8_t>, 3> VictoryPictures{
    std::span<const std::uint8_t>(VictoryPicture0), std::span<const std::uint8_t>(VictoryPicture1),
    std::span<const std::uint8_t>(VictoryPicture2)};

}  // namespace coilix
