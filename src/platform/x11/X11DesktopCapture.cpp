#include "platform/x11/X11DesktopCapture.h"

#include "platform/x11/X11DesktopParts.h"
#include "platform/x11/X11DesktopState.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <xcb/composite.h>
#include <xcb/render.h>

using namespace X11DesktopParts;

X11DesktopCapture::X11DesktopCapture(X11DesktopState &state) : m_state(state)
{
    xcb_connection_t *c = m_state.connection().get();
    const xcb_window_t root = m_state.connection().root();

    // Window pictures off screen need NameWindowPixmap (0.2).
    const xcb_query_extension_reply_t *composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (composite && composite->present) {
        auto version =
            xcbReply(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        m_composite = version && (version->major_version > 0 || version->minor_version >= 2);
    }

    // Thumbnails are scaled by the server (RENDER), so only the small picture travels.
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(c, &xcb_render_id);
    if (render && render->present) {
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

X11DesktopCapture::~X11DesktopCapture()
{
    // The connection may outlive this: nothing stays redirected for a capture that is gone.
    for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it)
        if (it->ours)
            redirect(it.key(), false);
    for (quint32 frame : std::as_const(m_leftOnScreen))
        redirect(frame, false);
}

std::shared_ptr<void> X11DesktopCapture::hold(const QList<quint32> &windows)
{
    auto held = std::make_shared<Hold>();
    held->windows = windows;
    ++m_holds;
    m_pending.push_back(held);
    const std::weak_ptr<bool> alive = m_alive;
    // The holds asked in this turn of the event loop are taken together in the next.
    if (m_pending.size() == 1)
        QTimer::singleShot(0, [this, alive] {
            if (alive.lock())
                takePending();
        });
    return std::shared_ptr<void>(new bool(true), [this, alive, held](bool *token) {
        delete token;
        if (alive.lock())
            release(held);
    });
}

void X11DesktopCapture::takePending()
{
    if (m_pending.empty())
        return;
    const std::vector<std::shared_ptr<Hold>> pending = std::move(m_pending);
    m_pending.clear();
    // A compositing manager has every window off screen already: its pictures serve.
    if (!m_compositorAsked) {
        m_compositor = m_composite && !m_state.failed() && compositorRunning();
        m_compositorAsked = true;
    }
    QList<quint32> windows;
    for (const auto &held : pending)
        windows.append(held->windows);
    const QList<quint32> frames = framesOf(windows);
    qsizetype at = 0;
    for (const auto &held : pending) {
        for (qsizetype i = 0; i < held->windows.size(); ++i)
            if (const quint32 frame = frames.value(at++))
                held->frames.append(frame);
        held->taken = true;
        for (quint32 frame : std::as_const(held->frames)) {
            Redirect &r = m_frames[frame];
            if (r.holds++ == 0 && m_composite && !m_compositor && !m_leftOnScreen.contains(frame)) {
                redirect(frame, true);
                r.ours = true;
                r.since.start();
            }
        }
    }
    xcb_flush(m_state.connection().get());
}

void X11DesktopCapture::release(const std::shared_ptr<Hold> &held)
{
    if (!held->taken)
        std::erase(m_pending, held);
    for (quint32 frame : std::as_const(held->frames)) {
        const auto it = m_frames.find(frame);
        if (it == m_frames.end() || --it->holds > 0)
            continue;
        if (it->ours)
            redirect(frame, false);
        m_frames.erase(it);
    }
    if (m_holds > 0 && --m_holds == 0) {
        for (quint32 frame : std::as_const(m_leftOnScreen))
            redirect(frame, false);
        m_leftOnScreen.clear();
        m_compositorAsked = false;
        m_compositor = false;
    }
    xcb_flush(m_state.connection().get());
}

void X11DesktopCapture::redirect(quint32 frame, bool on)
{
    if (m_state.failed())
        return;
    xcb_connection_t *c = m_state.connection().get();
    // Automatic: the server still puts the window on the screen itself. Its covered parts are
    // exposed to its program, which draws them into the new picture. A frame gone meanwhile
    // answers with an error nobody needs.
    const xcb_void_cookie_t cookie =
        on ? xcb_composite_redirect_window_checked(c, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC)
           : xcb_composite_unredirect_window_checked(c, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_discard_reply(c, cookie.sequence);
}

bool X11DesktopCapture::redirecting(quint32 window)
{
    takePending();
    const quint32 frame = framesOf({window}).value(0);
    const auto it = m_frames.constFind(frame);
    return frame && ((it != m_frames.cend() && it->ours) || m_leftOnScreen.contains(frame));
}

std::chrono::milliseconds X11DesktopCapture::untilDrawn(quint32 window)
{
    takePending();
    const auto it = m_frames.constFind(framesOf({window}).value(0));
    if (it == m_frames.cend() || !it->ours)
        return std::chrono::milliseconds(0);
    return std::max(std::chrono::milliseconds(0), drawTime - std::chrono::milliseconds(it->since.elapsed()));
}

bool X11DesktopCapture::compositorRunning() const
{
    XcbConnection &conn = m_state.connection();
    xcb_connection_t *c = conn.get();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(conn.screenNumber());
    const xcb_atom_t selection = conn.atom(name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    const auto owner = xcbReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

QList<quint32> X11DesktopCapture::framesOf(const QList<quint32> &windows)
{
    QList<quint32> frames(windows.size(), 0);
    // Where the walk up stands for each window whose frame is not known yet.
    QHash<int, xcb_window_t> walking;
    for (int i = 0; i < windows.size(); ++i) {
        if (const quint32 known = m_state.frameOf(windows[i]))
            frames[i] = known;
        else if (windows[i] != 0)
            walking.insert(i, windows[i]);
    }
    xcb_connection_t *c = m_state.connection().get();
    for (int depth = 0; depth < 16 && !walking.isEmpty() && !m_state.failed(); ++depth) {
        QHash<int, xcb_query_tree_cookie_t> asked;
        for (auto it = walking.cbegin(); it != walking.cend(); ++it)
            asked.insert(it.key(), xcb_query_tree(c, it.value()));
        for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
            auto tree = xcbReply(xcb_query_tree_reply(c, it.value(), nullptr));
            const xcb_window_t at = walking.value(it.key());
            if (!tree) {
                walking.remove(it.key());
            } else if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
                frames[it.key()] = at;
                m_state.noteFrame(windows[it.key()], at);
                walking.remove(it.key());
            } else {
                walking[it.key()] = tree->parent;
            }
        }
        // The answers may bring the reader's events along.
        m_state.drainQueued();
    }
    return frames;
}

void X11DesktopCapture::capture(quint32 id, QSize size, std::function<void(QImage)> done)
{
    m_asked.push_back({id, size, std::move(done)});
    if (m_asked.size() > 1)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [this, alive] {
        if (alive.lock())
            takeAsked();
    });
}

void X11DesktopCapture::takeAsked()
{
    auto asked = std::make_shared<std::vector<Asked>>(std::move(m_asked));
    m_asked.clear();
    QList<quint32> ids;
    for (const Asked &a : *asked)
        ids.append(a.id);
    const std::shared_ptr<void> held = hold(ids);
    takePending();
    std::chrono::milliseconds wait(0);
    for (quint32 id : std::as_const(ids))
        wait = std::max(wait, untilDrawn(id));
    const std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(wait, [this, alive, held, asked] {
        std::vector<std::pair<quint32, QSize>> wanted;
        for (const Asked &a : *asked)
            wanted.emplace_back(a.id, a.size);
        const std::vector<QImage> images = alive.lock() ? grabWindows(wanted) : std::vector<QImage>(wanted.size());
        for (size_t i = 0; i < asked->size(); ++i) {
            const Asked &a = (*asked)[i];
            QImage image = images[i];
            if (!image.isNull() && !a.size.isEmpty() && image.size() != a.size)
                image = image.scaled(a.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            a.done(image);
        }
    });
}

QImage X11DesktopCapture::grabWindow(quint32 id, QSize size)
{
    return grabWindows({{id, size}}).front();
}

std::vector<QImage> X11DesktopCapture::grabWindows(const std::vector<std::pair<quint32, QSize>> &wanted)
{
    std::vector<QImage> images(wanted.size());
    m_state.ensureCurrent();
    if (m_state.failed())
        return images;
    // The answers may bring the reader's events along, whichever way this ends.
    const auto handOn = qScopeGuard([this] { m_state.drainQueued(); });
    QList<quint32> ids;
    for (const auto &[id, size] : wanted) {
        const auto *w = m_state.find(id);
        ids.append(w && !w->minimized ? id : 0);
    }
    const QList<quint32> frames = framesOf(ids);
    std::vector<Shot> shots(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        const quint32 frame = frames.value(qsizetype(i));
        const auto held = m_frames.constFind(frame);
        shots[i].frame = frame;
        shots[i].size = wanted[i].second;
        shots[i].offScreen = m_composite && (m_compositor || m_leftOnScreen.contains(frame) ||
                                             (held != m_frames.cend() && held->ours));
    }
    takeShots(shots, images);
    // The compositing manager left these windows to the screen (as some do with a full-screen
    // window): drawn off screen by us for the rest of the holding.
    std::vector<Shot> again;
    std::vector<size_t> where;
    for (size_t i = 0; i < shots.size(); ++i) {
        if (!shots[i].onScreenOnly || m_holds == 0 || m_leftOnScreen.contains(shots[i].frame))
            continue;
        redirect(shots[i].frame, true);
        m_leftOnScreen.insert(shots[i].frame);
        again.push_back(Shot{.frame = shots[i].frame, .size = shots[i].size, .offScreen = true});
        where.push_back(i);
    }
    if (!again.empty()) {
        std::vector<QImage> retaken(again.size());
        takeShots(again, retaken);
        for (size_t j = 0; j < again.size(); ++j)
            images[where[j]] = retaken[j];
    }
    return images;
}

void X11DesktopCapture::takeShots(std::vector<Shot> &shots, std::vector<QImage> &images) const
{
    xcb_connection_t *c = m_state.connection().get();
    // One round trip for all: each frame's size, whether it is on the screen and its picture off
    // screen.
    struct Asked
    {
        xcb_get_geometry_cookie_t geometry;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_void_cookie_t named;
    };
    std::vector<Asked> asked(shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        Shot &shot = shots[i];
        if (!shot.frame)
            continue;
        asked[i].geometry = xcb_get_geometry(c, shot.frame);
        asked[i].attributes = xcb_get_window_attributes(c, shot.frame);
        if (shot.offScreen) {
            shot.pixmap = xcb_generate_id(c);
            asked[i].named = xcb_composite_name_window_pixmap_checked(c, shot.frame, shot.pixmap);
        }
    }
    // The answers in order: once the last one is in, the server has said of every picture off
    // screen whether there was one, without another round trip.
    std::vector<XcbReply<xcb_get_geometry_reply_t>> geometries;
    std::vector<bool> viewables;
    for (size_t i = 0; i < shots.size(); ++i) {
        geometries.push_back(shots[i].frame ? xcbReply(xcb_get_geometry_reply(c, asked[i].geometry, nullptr))
                                            : XcbReply<xcb_get_geometry_reply_t>(nullptr, &std::free));
        const auto attributes = shots[i].frame
                                    ? xcbReply(xcb_get_window_attributes_reply(c, asked[i].attributes, nullptr))
                                    : XcbReply<xcb_get_window_attributes_reply_t>(nullptr, &std::free);
        viewables.push_back(attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE);
    }
    // Then one more for all: each picture drawn by the server at its size and read.
    std::vector<std::optional<xcb_get_image_cookie_t>> imaged(shots.size());
    std::vector<int> depths(shots.size(), 0);
    std::vector<xcb_render_picture_t> pictures;
    std::vector<xcb_pixmap_t> pixmaps;
    for (size_t i = 0; i < shots.size(); ++i) {
        Shot &shot = shots[i];
        if (!shot.frame)
            continue;
        const auto &geometry = geometries[i];
        const bool viewable = viewables[i];
        if (shot.offScreen) {
            if (xcb_generic_error_t *error = xcb_request_check(c, asked[i].named)) {
                std::free(error);
                // A window on the screen without a picture off screen is not redirected.
                shot.onScreenOnly = viewable;
                continue;
            }
            pixmaps.push_back(shot.pixmap);
        }
        // Not on the screen (another desktop): nothing to take now.
        if (!viewable || !geometry || geometry->width == 0 || geometry->height == 0 ||
            (geometry->depth != 24 && geometry->depth != 32))
            continue;
        // The window's own picture includes its border.
        const int width = geometry->width + 2 * geometry->border_width;
        const int height = geometry->height + 2 * geometry->border_width;
        const int depth = geometry->depth;
        depths[i] = depth;
        const xcb_render_pictformat_t format = depth == 32 ? m_argb32 : m_rgb24;
        xcb_drawable_t source = shot.offScreen ? shot.pixmap : shot.frame;
        shot.outWidth = width;
        shot.outHeight = height;
        const QSize size = shot.size;
        if (size.isValid() && format != XCB_NONE && (size.width() < width || size.height() < height)) {
            // Scaled by the server: a box filter as wide as the step keeps small text from turning
            // to noise.
            shot.outWidth = std::max(1, std::min(size.width(), width));
            shot.outHeight = std::max(1, std::min(size.height(), height));
            const double sx = double(width) / shot.outWidth, sy = double(height) / shot.outHeight;
            const xcb_render_picture_t from = xcb_generate_id(c), to = xcb_generate_id(c);
            const xcb_pixmap_t scaled = xcb_generate_id(c);
            // On the screen, the frame's picture takes in the client window inside it.
            const quint32 inferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
            xcb_render_create_picture(c, from, source, format, shot.offScreen ? 0 : XCB_RENDER_CP_SUBWINDOW_MODE,
                                      shot.offScreen ? nullptr : &inferiors);
            xcb_create_pixmap(c, uint8_t(depth), scaled, m_state.connection().root(), uint16_t(shot.outWidth),
                              uint16_t(shot.outHeight));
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
            xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, from, XCB_NONE, to, 0, 0, 0, 0, 0, 0,
                                 uint16_t(shot.outWidth), uint16_t(shot.outHeight));
            pictures.insert(pictures.end(), {from, to});
            pixmaps.push_back(scaled);
            source = scaled;
        }
        imaged[i] = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, source, 0, 0, uint16_t(shot.outWidth),
                                  uint16_t(shot.outHeight), ~0u);
    }
    for (size_t i = 0; i < shots.size(); ++i) {
        if (!imaged[i])
            continue;
        auto image = xcbReply(xcb_get_image_reply(c, *imaged[i], nullptr));
        const int stride = shots[i].outWidth * 4;
        // Not 32 bits per pixel: no other format is used on today's servers.
        if (!image || xcb_get_image_data_length(image.get()) < stride * shots[i].outHeight)
            continue;
        // The reply's pixels are the picture's: no copy, freed with the image.
        xcb_get_image_reply_t *raw = image.release();
        images[i] = QImage(xcb_get_image_data(raw), shots[i].outWidth, shots[i].outHeight, stride,
                           depths[i] == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                           [](void *reply) { std::free(reply); }, raw);
    }
    for (xcb_render_picture_t picture : pictures)
        xcb_render_free_picture(c, picture);
    for (xcb_pixmap_t pixmap : pixmaps)
        xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
}
