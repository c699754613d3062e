#include "platform/window/sdl_window_icon.h"

#include <cstdint>
#include <memory>

#include "platform/display/window_icon.h"
#include "platform/frame_buffer.h"

namespace coilix {

namespace {

// The 16 x 16 picture blown up four times with square pixels: window managers
// scale the icon to what they show, and scaling down a sharp 64 x 64 picture
// looks better than scaling up a 16 x 16 one.
constexpr int ICON_SCALE = 4;

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

}  // namespace

void set_window_icon(SDL_Window* window) {
    const std::unique_ptr<SDL_Surface, SurfaceFree> surface(SDL_CreateRGBSurfaceWithFormat(
        0, ICON_SIZE * ICON_SCALE, ICON_SIZE * ICON_SCALE, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        return;
    }
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Rgb& rgb = PALETTE[icon_colour(x / ICON_SCALE, y / ICON_SCALE)];
            row[x] = SDL_MapRGBA(surface->format, rgb.r, rgb.g, rgb.b, SDL_ALPHA_OPAQUE);
        }
    }
    SDL_SetWindowIcon(window, surface.get());
}

}  // namespace coilix
