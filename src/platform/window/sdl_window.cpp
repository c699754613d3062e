#include "platform/window/sdl_window.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/display/window_icon.h"
#include "platform/window/x11/display_connection.h"

namespace coilix {

namespace {

constexpr char WINDOW_TITLE[] = "Coilix";
constexpr char PAUSED_WINDOW_TITLE[] = "Coilix - Paused";
constexpr char WAITING_WINDOW_TITLE[] = "Coilix - press a key";
constexpr int MIN_WINDOW_W = 320;
constexpr int MIN_WINDOW_H = 240;
// Room for the title bar and frame that the window manager adds.
constexpr int DECORATION_ALLOWANCE = 48;
constexpr int PIXEL_BYTES = 4;
constexpr int ROW_BYTES = FrameBuffer::width * PIXEL_BYTES;

bool same_geometry(const ScreenGeometry& a, const ScreenGeometry& b) {
    return a.scale_factor == b.scale_factor && a.linear == b.linear && a.scanlines == b.scanlines &&
           a.picture.x == b.picture.x && a.picture.y == b.picture.y && a.picture.w == b.picture.w &&
           a.picture.h == b.picture.h;
}

// A 32-bit format the window can take without conversion, if it has one.
Uint32 choose_pixel_format(SDL_Window* window) {
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    if (SDL_BITSPERPIXEL(format) == 24 && SDL_BYTESPERPIXEL(format) == PIXEL_BYTES &&
        !SDL_ISPIXELFORMAT_INDEXED(format)) {
        return format;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

// True when the window has more real pixels than its size in points says, as
// on a Retina or scaled Wayland display. SDL's software renderer draws in
// points there, so the picture would come out blurred.
bool has_extra_pixels(SDL_Window* window) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    int points_w = 0;
    int points_h = 0;
    int pixels_w = 0;
    int pixels_h = 0;
    SDL_GetWindowSize(window, &points_w, &points_h);
    SDL_GetWindowSizeInPixels(window, &pixels_w, &pixels_h);
    return pixels_w > points_w || pixels_h > points_h;
#else
    (void)window;
    return false;
#endif
}

// The largest window worth drawing on the displays there are now.
WindowSize largest_window_size_now() {
    std::vector<PixelRect> displays;
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            displays.push_back(PixelRect{bounds.x, bounds.y, bounds.w, bounds.h});
        }
    }
    return largest_window_size(displays);
}

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// Gives the window the program's own icon, so that task bars and window
// switchers show the coiled snake rather than a generic picture. A window
// manager that takes no icon leaves the window as it was.
void set_window_icon(SDL_Window* window) {
    const std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormat(0, ICON_SIZE, ICON_SIZE, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        return;
    }
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Rgb& rgb = PALETTE[icon_colour(x, y)];
            const Uint8 alpha = icon_opaque(x, y) ? SDL_ALPHA_OPAQUE : SDL_ALPHA_TRANSPARENT;
            row[x] = SDL_MapRGBA(surface->format, rgb.r, rgb.g, rgb.b, alpha);
        }
    }
    SDL_SetWindowIcon(window, surface.get());
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const DisplaySettings& settings,
                                           const std::optional<WindowState>& remembered,
                                           std::string& error) {
    int display = settings.display;
    if (display >= SDL_GetNumVideoDisplays()) {
        std::fprintf(stderr, "coilix: there is no display %d; opening on display 0\n", display);
        display = 0;
    }
    SDL_Rect bounds{0, 0, 0, 0};
    const bool back_as_left = remembered && remembered->display < SDL_GetNumVideoDisplays() &&
                              SDL_GetDisplayBounds(remembered->display, &bounds) == 0 &&
                              remembered->w >= MIN_WINDOW_W && remembered->h >= MIN_WINDOW_H &&
                              fits_display(*remembered, bounds.x, bounds.y, bounds.w, bounds.h);
    if (back_as_left) {
        display = remembered->display;
    }
    const bool fullscreen = settings.fullscreen || (remembered && remembered->fullscreen);
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        usable = SDL_Rect{0, 0, 1024, 768};
    }
    const WindowSize first_size = initial_window_size(usable.w, usable.h - DECORATION_ALLOWANCE);
    const int centred =
        static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(static_cast<unsigned>(display)));
    const SDL_Rect place =
        back_as_left ? SDL_Rect{remembered->x, remembered->y, remembered->w, remembered->h}
                     : SDL_Rect{centred, centred, first_size.w, first_size.h};
    // Hidden until the game's first screen is drawn in it, so that it never
    // shows empty. A fullscreen start also switches it before it is shown:
    // the window that fullscreen returns to is the one a windowed start would
    // have had.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(WINDOW_TITLE, place.x, place.y, place.w, place.h, flags);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, MIN_WINDOW_W, MIN_WINDOW_H);
    // A window manager that honours the hint never offers a larger window;
    // draw() shrinks one that got larger all the same.
    const WindowSize largest = largest_window_size_now();
    SDL_SetWindowMaximumSize(window, largest.w, largest.h);
    set_window_icon(window);
    std::unique_ptr<SdlWindow> result(new SdlWindow(window, settings));
    result->display_ = &watch_display_connection(window);
    if (!result->use_window_pixels() && !result->use_renderer(error)) {
        return nullptr;
    }
    if (fullscreen) {
        result->set_fullscreen(true);
    }
    return result;
}

SdlWindow::SdlWindow(SDL_Window* window, const DisplaySettings& settings)
    : window_(window), settings_(settings), fullscreen_(window) {}

SdlWindow::~SdlWindow() {
    pixels_warmup_.finish();
    if (scaled_texture_ != nullptr) {
        SDL_DestroyTexture(scaled_texture_);
    }
    if (frame_texture_ != nullptr) {
        SDL_DestroyTexture(frame_texture_);
    }
    if (display_ != nullptr) {
        display_->closing = true;
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    SDL_DestroyWindow(window_);
}

void SdlWindow::set_pixel_format(Uint32 format) {
    pixel_format_ = format;
    SDL_PixelFormat* mapping = SDL_AllocFormat(pixel_format_);
    for (std::size_t colour = 0; colour < palette_.size(); ++colour) {
        const Rgb& rgb = PALETTE[colour];
        palette_[colour] = mapping != nullptr ? SDL_MapRGB(mapping, rgb.r, rgb.g, rgb.b) : 0;
    }
    black_ = mapping != nullptr ? SDL_MapRGB(mapping, 0, 0, 0) : 0;
    SDL_FreeFormat(mapping);
    pixels_.fill(palette_[0]);
    scaler_.set_colours(palette_);
}

// The game's own drawing into the window's pixels needs a window whose pixels
// are the display's and a 32-bit format with a byte for each colour. It keeps
// no texture and loads no graphics driver, a tick scales only the cells that
// changed, and only their rectangles go to the display.
bool SdlWindow::use_window_pixels() {
    if (has_extra_pixels(window_) || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) {
        return false;
    }
    const Uint32 format = SDL_GetWindowPixelFormat(window_);
    int bits = 0;
    Uint32 masks[4] = {0, 0, 0, 0};
    if (SDL_ISPIXELFORMAT_INDEXED(format) || SDL_BYTESPERPIXEL(format) != PIXEL_BYTES ||
        SDL_PixelFormatEnumToMasks(format, &bits, &masks[0], &masks[1], &masks[2], &masks[3]) ==
            SDL_FALSE) {
        return false;
    }
    // Edges are mixed byte by byte.
    for (const Uint32 mask : {masks[0], masks[1], masks[2]}) {
        if (mask != 0xFFu && mask != 0xFF00u && mask != 0xFF0000u && mask != 0xFF000000u) {
            return false;
        }
    }
    // SDL would otherwise put a GPU texture behind the window's pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return false;
    }
    set_pixel_format(format);
    pixels_warmup_.start(surface->pixels, static_cast<std::size_t>(surface->pitch) *
                                              static_cast<std::size_t>(surface->h));
    return true;
}

bool SdlWindow::use_renderer(std::string& error) {
    set_pixel_format(choose_pixel_format(window_));
    // SDL's own software renderer needs no graphics driver; on a high-DPI
    // display the GPU renderers reach the real pixels. SDL_RENDER_DRIVER in
    // the environment still picks any renderer.
    if (!has_extra_pixels(window_)) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // No vsync: a present must never hold up the game's waits.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (renderer_ == nullptr || !make_frame_texture()) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        max_texture_w_ = info.max_texture_width;
        max_texture_h_ = info.max_texture_height;
        keeps_window_pixels_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    return true;
}

bool SdlWindow::make_frame_texture() {
    if (frame_texture_ != nullptr) {
        SDL_DestroyTexture(frame_texture_);
    }
    frame_texture_ = SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_STREAMING,
                                       FrameBuffer::width, FrameBuffer::height);
    if (frame_texture_ == nullptr) {
        return false;
    }
    SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(frame_texture_, SDL_BLENDMODE_NONE);
    upload_rows(0, FrameBuffer::height);
    return true;
}

bool SdlWindow::make_scaled_texture(int factor) {
    if (scaled_texture_ != nullptr) {
        SDL_DestroyTexture(scaled_texture_);
        scaled_texture_ = nullptr;
    }
    scaled_factor_ = 0;
    asked_factor_ = factor;
    // A renderer may refuse a large target; a smaller whole factor still keeps
    // the pixels even, only softer.
    for (int f = factor; f >= 1; --f) {
        scaled_texture_ = SDL_CreateTexture(renderer_, pixel_format_, SDL_TEXTUREACCESS_TARGET,
                                            FrameBuffer::width * f, FrameBuffer::height * f);
        if (scaled_texture_ != nullptr) {
            SDL_SetTextureScaleMode(scaled_texture_,
                                    geometry_.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_SetTextureBlendMode(scaled_texture_, SDL_BLENDMODE_NONE);
            scaled_factor_ = f;
            scale_rows({RowRun{0, FrameBuffer::height}});
            return true;
        }
    }
    return false;
}

void SdlWindow::upload_rows(int first_row, int end_row) {
    const SDL_Rect rows{0, first_row, FrameBuffer::width, end_row - first_row};
    SDL_UpdateTexture(frame_texture_, &rows,
                      pixels_.data() + static_cast<std::size_t>(first_row) * FrameBuffer::width,
                      ROW_BYTES);
}

void SdlWindow::scale_rows(const RowRuns& runs) {
    if (scaled_texture_ == nullptr || runs.empty()) {
        return;
    }
    SDL_SetRenderTarget(renderer_, scaled_texture_);
    for (const RowRun& run : runs) {
        const int rows = run.end_row - run.first_row;
        const SDL_Rect from{0, run.first_row, FrameBuffer::width, rows};
        const SDL_Rect to{0, run.first_row * scaled_factor_, FrameBuffer::width * scaled_factor_,
                          rows * scaled_factor_};
        SDL_RenderCopy(renderer_, frame_texture_, &from, &to);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
}

void SdlWindow::take(const FrameBuffer& frame) {
    int first_changed = FrameBuffer::height;
    int last_changed = -1;
    for (int y = 0; y < FrameBuffer::height; ++y) {
        if (!changed_rows_.take_row(frame, shown_, y)) {
            continue;
        }
        first_changed = std::min(first_changed, y);
        last_changed = y;
        if (renderer_ != nullptr) {
            const std::size_t row = static_cast<std::size_t>(y) * FrameBuffer::width;
            const auto from = frame.pixels.begin() + static_cast<std::ptrdiff_t>(row);
            std::transform(from, from + FrameBuffer::width,
                           pixels_.begin() + static_cast<std::ptrdiff_t>(row),
                           [this](std::uint8_t colour) { return palette_[colour & 3u]; });
        }
    }
    if (renderer_ != nullptr && last_changed >= 0) {
        upload_rows(first_changed, last_changed + 1);
    }
}

void SdlWindow::targets_lost() {
    if (renderer_ == nullptr) {
        return;
    }
    scale_rows({RowRun{0, FrameBuffer::height}});
    whole_window_due_ = true;
}

void SdlWindow::device_lost() {
    if (renderer_ == nullptr) {
        return;
    }
    make_frame_texture();
    make_scaled_texture(std::max(geometry_.scale_factor, 1));
    whole_window_due_ = true;
}

bool SdlWindow::shrink_if_oversized() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const WindowSize largest = largest_window_size_now();
    if (w <= largest.w && h <= largest.h) {
        return false;
    }
    SDL_SetWindowSize(window_, std::min(w, largest.w), std::min(h, largest.h));
    whole_window_due_ = true;
    return true;
}

void SdlWindow::draw(Clock::time_point deadline) {
    // Before anything asks the renderer for its size: for a window resized
    // past every display (a script or a window manager can do that) the
    // renderer would allocate its pixels first.
    if (shrink_if_oversized()) {
        return;
    }
    if (!shown_on_screen_) {
        // The display maps the window while the pixels are still warming up.
        SDL_ShowWindow(window_);
        shown_on_screen_ = true;
        whole_window_due_ = true;
        if (renderer_ == nullptr && !SDL_ISPIXELFORMAT_ALPHA(pixel_format_)) {
            // The new pixels are black (all zero bits) as yet. Sending them
            // has the display server map its side of the memory while this
            // side is still warming up, not after the first screen is sent:
            // a few milliseconds sooner on screen. Zero bits with an alpha
            // channel would be see-through.
            SDL_UpdateWindowSurface(window_);
        }
    }
    pixels_warmup_.finish();
    if (renderer_ == nullptr) {
        draw_to_window_pixels(deadline);
    } else {
        draw_with_renderer();
    }
}

void SdlWindow::draw_to_window_pixels(Clock::time_point deadline) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return;  // the window is being resized; its new pixels come with the next event
    }
    const ScreenGeometry geometry = fit_screen(surface->w, surface->h, 0, 0, settings_);
    if (!same_geometry(geometry, geometry_) || scaler_.geometry().picture.w == 0) {
        geometry_ = geometry;
        scaler_.set_geometry(geometry);
        whole_window_due_ = true;
    }
    auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
    const int pitch_pixels = surface->pitch / PIXEL_BYTES;
    if (whole_window_due_) {
        SDL_FillRect(surface, nullptr, black_);
        const PixelRect rect = scaler_.draw(shown_, 0, FrameBuffer::height, 0, FrameBuffer::width,
                                            pixels, pitch_pixels);
        darken_scanlines(pixels, pitch_pixels, rect);
        // A window that could not take them is drawn again whole next time.
        whole_window_due_ = SDL_UpdateWindowSurface(window_) != 0;
        changed_rows_.forget_all();
        return;
    }
    update_rects_.clear();
    for (const RowRun& run : changed_rows_.runs(true)) {
        if (!update_rects_.empty() && Clock::now() >= deadline) {
            break;  // the rest follows in the next wait: the tick ends on time
        }
        const PixelRect rect = scaler_.draw(shown_, run.first_row, run.end_row, run.first_column,
                                            run.end_column, pixels, pitch_pixels);
        darken_scanlines(pixels, pitch_pixels, rect);
        changed_rows_.forget(run);
        if (rect.w > 0 && rect.h > 0) {
            update_rects_.push_back(SDL_Rect{rect.x, rect.y, rect.w, rect.h});
        }
    }
    if (!update_rects_.empty()) {
        whole_window_due_ =
            SDL_UpdateWindowSurfaceRects(window_, update_rects_.data(),
                                         static_cast<int>(update_rects_.size())) != 0;
    }
}

// Half the light, as the gap between a CRT's lines lets through, on the dark
// lines inside rect.
void SdlWindow::darken_scanlines(std::uint32_t* pixels, int pitch_pixels,
                                 const PixelRect& rect) const {
    if (!geometry_.scanlines || rect.w <= 0) {
        return;
    }
    for (int row = 0; row < FrameBuffer::height; ++row) {
        const int y = scanline_y(geometry_, row);
        if (y < rect.y || y >= rect.y + rect.h) {
            continue;
        }
        std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(y) * pitch_pixels + rect.x;
        for (int x = 0; x < rect.w; ++x) {
            line[x] = (line[x] >> 1) & 0x7F7F7F7Fu;
        }
    }
}

void SdlWindow::draw_with_renderer() {
    int output_w = 0;
    int output_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &output_w, &output_h) != 0) {
        SDL_GetWindowSize(window_, &output_w, &output_h);
    }
    const ScreenGeometry geometry =
        fit_screen(output_w, output_h, max_texture_w_, max_texture_h_, settings_);
    const bool filter_changed = geometry.linear != geometry_.linear;
    if (!same_geometry(geometry, geometry_)) {
        whole_window_due_ = true;
        geometry_ = geometry;
    }
    if (asked_factor_ != geometry_.scale_factor || filter_changed) {
        make_scaled_texture(geometry_.scale_factor);
        whole_window_due_ = true;
    }
    // A renderer shrinks whole-width bands.
    const RowRuns runs = changed_rows_.runs(false);
    scale_rows(runs);
    const bool only_bands = keeps_window_pixels_ && !whole_window_due_;
    if (!(only_bands && draw_bands(runs)) && (whole_window_due_ || !runs.empty())) {
        draw_whole();
    }
    whole_window_due_ = false;
    changed_rows_.forget_all();
}

// Shrinks and presents only the bands of rows that changed. False when that
// would not save much, or would not give the same pixels as draw_whole().
bool SdlWindow::draw_bands(const RowRuns& runs) {
    if (runs.empty()) {
        return true;
    }
    const PixelRect& picture = geometry_.picture;
    const int factor = scaled_factor_;
    const bool shrinks_only =
        FrameBuffer::width * factor >= picture.w && FrameBuffer::height * factor >= picture.h;
    if (scaled_texture_ == nullptr || factor != geometry_.scale_factor || !shrinks_only) {
        return false;
    }
    std::vector<RowBand> bands;
    int band_rows = 0;
    for (const RowRun& run : runs) {
        bands.push_back(row_band(geometry_, run.first_row, run.end_row));
        band_rows += bands.back().end_picture_row - bands.back().first_picture_row;
    }
    if (band_rows * 3 > picture.h * 2) {
        return false;
    }
    for (const RowBand& band : bands) {
        const SDL_Rect from{0, band.first_scaled_row, FrameBuffer::width * factor,
                            band.end_scaled_row - band.first_scaled_row};
        const SDL_Rect to{picture.x, picture.y + band.first_picture_row, picture.w,
                          band.end_picture_row - band.first_picture_row};
        SDL_RenderCopy(renderer_, scaled_texture_, &from, &to);
        draw_scanlines(to.y, to.y + to.h);
    }
    SDL_RenderPresent(renderer_);
    return true;
}

void SdlWindow::draw_whole() {
    const PixelRect& picture = geometry_.picture;
    const SDL_Rect to{picture.x, picture.y, picture.w, picture.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, scaled_texture_ != nullptr ? scaled_texture_ : frame_texture_,
                   nullptr, &to);
    draw_scanlines(to.y, to.y + to.h);
    SDL_RenderPresent(renderer_);
}

void SdlWindow::draw_scanlines(int from_y, int to_y) {
    if (!geometry_.scanlines) {
        return;
    }
    // Half the light, as the gap between a CRT's lines lets through.
    constexpr Uint8 SCANLINE_ALPHA = 128;
    std::vector<SDL_Rect> lines;
    for (int row = 0; row < FrameBuffer::height; ++row) {
        const int y = scanline_y(geometry_, row);
        if (y >= from_y && y < to_y) {
            lines.push_back(SDL_Rect{geometry_.picture.x, y, geometry_.picture.w, 1});
        }
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SCANLINE_ALPHA);
    SDL_RenderFillRects(renderer_, lines.data(), static_cast<int>(lines.size()));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
}

WindowState SdlWindow::state() const {
    const SDL_Rect place = fullscreen_.windowed_rect();
    WindowState state;
    state.x = place.x;
    state.y = place.y;
    state.w = place.w;
    state.h = place.h;
    state.display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    state.fullscreen = fullscreen_.active();
    return state;
}

void SdlWindow::show_paused(bool paused) {
    paused_ = paused;
    show_title();
}

void SdlWindow::show_waiting_for_key(bool waiting) {
    waiting_for_key_ = waiting;
    show_title();
}

void SdlWindow::show_title() {
    SDL_SetWindowTitle(window_, paused_            ? PAUSED_WINDOW_TITLE
                                : waiting_for_key_ ? WAITING_WINDOW_TITLE
                                                   : WINDOW_TITLE);
}

void SdlWindow::toggle_fullscreen() {
    set_fullscreen(!fullscreen_.active());
}

void SdlWindow::set_fullscreen(bool fullscreen) {
    pixels_warmup_.finish();  // the window's pixels may be replaced
    std::string error;
    if (!fullscreen_.set(fullscreen, error)) {
        std::fprintf(stderr, "coilix: %s; staying in the window\n", error.c_str());
    }
    whole_window_due_ = true;
}

}  // namespace coilix
