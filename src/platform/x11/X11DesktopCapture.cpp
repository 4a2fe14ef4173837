#include "platform/x11/X11DesktopCapture.h"

#include "platform/x11/X11DesktopParts.h"
#include "platform/x11/X11DesktopState.h"

#include <QScopeGuard>

#include <cmath>
#include <xcb/composite.h>
#include <xcb/render.h>

using namespace X11DesktopParts;

X11DesktopCapture::X11DesktopCapture(X11DesktopState &state) : m_state(state)
{
    xcb_connection_t *c = m_state.connection().get();
    const xcb_window_t root = m_state.connection().root();

    // Window pictures: every top-level window drawn off screen, so covered windows draw too.
    const xcb_query_extension_reply_t *composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (composite && composite->present) {
        auto version =
            xcbReply(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        if (version && (version->major_version > 0 || version->minor_version >= 2)) {
            xcb_composite_redirect_subwindows(c, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            m_composite = true;
        }
    }

    // Thumbnails are scaled by the server (RENDER), so only the small picture travels.
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(c, &xcb_render_id);
    if (m_composite && render && render->present) {
        auto formats =
            xcbReply(xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
        if (formats) {
            const xcb_render_pictforminfo_t *info = xcb_render_query_pict_formats_formats(formats.get());
            const int count = xcb_render_query_pict_formats_formats_length(formats.get());
            for (int i = 0; i < count; ++i) {
                const xcb_render_pictforminfo_t &f = info[i];
                if (f.type != XCB_RENDER_PICT_TYPE_DIRECT || f.direct.red_shift != 16 ||
                    f.direct.green_shift != 8 || f.direct.blue_shift != 0 || f.direct.red_mask != 0xff)
                    continue;
                if (f.depth == 24 && f.direct.alpha_mask == 0)
                    m_rgb24 = f.id;
                else if (f.depth == 32 && f.direct.alpha_mask == 0xff && f.direct.alpha_shift == 24)
                    m_argb32 = f.id;
            }
        }
        auto filters =
            xcbReply(xcb_render_query_filters_reply(c, xcb_render_query_filters(c, root), nullptr));
        if (filters) {
            for (xcb_str_iterator_t it = xcb_render_query_filters_filters_iterator(filters.get()); it.rem;
                 xcb_str_next(&it)) {
                if (QByteArray(xcb_str_name(it.data), xcb_str_name_length(it.data)) == "convolution")
                    m_convolution = true;
            }
        }
    }
}

quint32 X11DesktopCapture::frameOf(quint32 id) const
{
    xcb_connection_t *c = m_state.connection().get();
    xcb_window_t w = id;
    for (int depth = 0; depth < 16; ++depth) {
        auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return w;
        w = tree->parent;
    }
    return 0;
}

QImage X11DesktopCapture::grabWindow(quint32 id, QSize size) const
{
    m_state.ensureCurrent();
    const auto *w = m_state.find(id);
    if (!w || w->minimized || m_state.failed())
        return {};
    xcb_connection_t *c = m_state.connection().get();
    // The answers may bring the reader's events along, whichever way this ends.
    const auto handOn = qScopeGuard([this] { m_state.drainQueued(); });
    xcb_window_t frame = m_state.frameOf(id);
    if (!frame) {
        frame = frameOf(id);
        if (!frame)
            return {};
        m_state.noteFrame(id, frame);
    }
    auto geometry = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0 || (geometry->depth != 24 && geometry->depth != 32))
        return {};
    // The window's own picture includes its border.
    const int width = geometry->width + 2 * geometry->border_width;
    const int height = geometry->height + 2 * geometry->border_width;
    const int depth = geometry->depth;
    const xcb_render_pictformat_t format = depth == 32 ? m_argb32 : m_rgb24;
    xcb_pixmap_t pixmap = XCB_NONE;
    xcb_drawable_t source = frame;
    int outWidth = width, outHeight = height;
    std::vector<xcb_render_picture_t> pictures;
    xcb_pixmap_t scaled = XCB_NONE;
    if (m_composite) {
        pixmap = xcb_generate_id(c);
        xcb_composite_name_window_pixmap(c, frame, pixmap);
        source = pixmap;
        if (size.isValid() && format != XCB_NONE && (size.width() < width || size.height() < height)) {
            // Scaled by the server: a box filter as wide as the step keeps small text from
            // turning to noise.
            outWidth = std::max(1, std::min(size.width(), width));
            outHeight = std::max(1, std::min(size.height(), height));
            const double sx = double(width) / outWidth, sy = double(height) / outHeight;
            const xcb_render_picture_t from = xcb_generate_id(c), to = xcb_generate_id(c);
            scaled = xcb_generate_id(c);
            xcb_render_create_picture(c, from, pixmap, format, 0, nullptr);
            xcb_create_pixmap(c, uint8_t(depth), scaled, m_state.connection().root(), uint16_t(outWidth),
                              uint16_t(outHeight));
            xcb_render_create_picture(c, to, scaled, format, 0, nullptr);
            const auto fixed = [](double v) { return xcb_render_fixed_t(std::lround(v * 65536.0)); };
            xcb_render_transform_t transform{fixed(sx), 0, 0, 0, fixed(sy), 0, 0, 0, fixed(1)};
            xcb_render_set_picture_transform(c, from, transform);
            const int k = std::clamp(int(std::ceil(std::max(sx, sy))), 1, 7);
            if (m_convolution && k > 1) {
                std::vector<xcb_render_fixed_t> kernel{fixed(k), fixed(k)};
                kernel.insert(kernel.end(), size_t(k * k), fixed(1.0 / (k * k)));
                xcb_render_set_picture_filter(c, from, 11, "convolution", uint32_t(kernel.size()), kernel.data());
            } else {
                xcb_render_set_picture_filter(c, from, 8, "bilinear", 0, nullptr);
            }
            xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, from, XCB_NONE, to, 0, 0, 0, 0, 0, 0, uint16_t(outWidth),
                                 uint16_t(outHeight));
            pictures = {from, to};
            source = scaled;
        }
    }
    auto image = xcbReply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, source, 0, 0, uint16_t(outWidth), uint16_t(outHeight), ~0u),
        nullptr));
    for (xcb_render_picture_t picture : pictures)
        xcb_render_free_picture(c, picture);
    if (scaled != XCB_NONE)
        xcb_free_pixmap(c, scaled);
    if (pixmap != XCB_NONE)
        xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    if (!image)
        return {};
    const int stride = outWidth * 4;
    if (xcb_get_image_data_length(image.get()) < stride * outHeight)
        return {}; // not 32 bits per pixel: no other format is used on today's servers
    // The reply's pixels are the picture's: no copy, freed with the image.
    xcb_get_image_reply_t *raw = image.release();
    return QImage(xcb_get_image_data(raw), outWidth, outHeight, stride,
                  depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                  [](void *reply) { std::free(reply); }, raw);
}
