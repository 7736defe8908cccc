/*
 * Draws the benchmark's pages through cairo into a PostScript file and reports the time and the
 * bytes it took. The faces must be loaded first, in the order of kFaces, because a text line picks
 * its face by index. For each page printWithCairo sets a scale from hundredths of an inch to
 * points, takes the content from pageContent and draws the scenes, then the text over them.
 * Colours pass through the shared grey weights, which therefore have to be set before anything is
 * drawn. cairo's output reaches the file through a callback that also counts it.
 */
#include "bench/cairo_document.h"

#include <cairo-ft.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace dorvax::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kPoint = 0.72;  // points a hundredth of an inch
constexpr double kMarginX = 18, kMarginY = 12;  // the printer's printable corner, in points

// Every colour cairo is given is the grey the package prints it in.
void cairoColour(cairo_t* cr, COLORREF colour) {
    const COLORREF c = grey(colour);
    cairo_set_source_rgb(cr, red(c) / 255.0, green(c) / 255.0, blue(c) / 255.0);
}

// Needs at least one point, as the first is read unchecked. The path is added to the current one
// and is neither filled nor stroked here.
void path(cairo_t* cr, const std::vector<POINT>& points, bool close) {
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    if (close) cairo_close_path(cr);
}

void outline(cairo_t* cr, const Scene& s) {
    if (!s.penWidth) return;
    cairo_set_line_width(cr, s.penWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairoColour(cr, s.colour);
    cairo_stroke(cr);
}

// A hatch as a repeating pattern a fifteenth of an inch square, the lines
// alone: the paper shows between them.
cairo_pattern_t* hatchPattern(int style, COLORREF c) {
    constexpr int kTile = 16;  // pixels of the tile's own surface
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTile, kTile);
    cairo_t* t = cairo_create(tile);  // transparent where no line is, as GDI's hatch with a transparent background
    cairoColour(t, c);
    cairo_set_line_width(t, 1.5);
    const bool horizontal = style == kHorizontal || style == kCross, vertical = style == kVertical || style == kCross;
    const bool forward = style == kForwardDiagonal || style == kDiagonalCross, backward = style == kBackwardDiagonal || style == kDiagonalCross;
    // The straight lines run through the middle of the tile, so their full width lies inside it;
    // on an edge half of it would be cut off.
    if (horizontal) cairo_move_to(t, 0, kTile / 2), cairo_line_to(t, kTile, kTile / 2);
    if (vertical) cairo_move_to(t, kTile / 2, 0), cairo_line_to(t, kTile / 2, kTile);
    if (forward) cairo_move_to(t, 0, 0), cairo_line_to(t, kTile, kTile);
    if (backward) cairo_move_to(t, kTile, 0), cairo_line_to(t, 0, kTile);
    cairo_stroke(t);
    cairo_destroy(t);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference to the surface, so the tile lives on until the caller
    // destroys the pattern.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // A pattern's matrix maps from the page to the tile, so the factor is tile pixels a unit: 16 /
    // 6.67 = 2.4. The tile thus repeats every 6.67 hundredths of an inch, and the 1.5 pixel line
    // comes out about 0.6 of a hundredth wide.
    cairo_matrix_init_scale(&m, kTile / (100.0 / 15), kTile / (100.0 / 15));
    cairo_pattern_set_matrix(p, &m);
    return p;
}

// For an image the scene's colour field is the index of a picture, not a colour. The two points
// are opposite corners of the area the picture is stretched over.
void cairoImage(cairo_t* cr, const Scene& s) {
    const std::vector<uint32_t>& picture = greyPictures()[s.colour];
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kImageSide, kImageSide);
    // cairo requires a flush before its pixels are touched directly and a mark as dirty
    // afterwards, or it may work from stale data.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    // cairo chooses the stride, which may be longer than a row of pixels, so the rows are copied
    // one at a time.
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < kImageSide; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, &picture[static_cast<size_t>(y) * kImageSide], 4 * kImageSide);
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    cairo_translate(cr, s.points[0].x, s.points[0].y);
    cairo_scale(cr, static_cast<double>(s.points[1].x - s.points[0].x) / kImageSide,
                static_cast<double>(s.points[1].y - s.points[0].y) / kImageSide);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

void addStop(cairo_pattern_t* p, double at, COLORREF colour) {
    const COLORREF c = grey(colour);
    cairo_pattern_add_color_stop_rgb(p, at, red(c) / 255.0, green(c) / 255.0, blue(c) / 255.0);
}

void cairoScene(cairo_t* cr, const Scene& s) {
    const std::vector<POINT>& p = s.points;
    switch (s.kind) {
        case Kind::Polygon:
        case Kind::Polyline: {
            path(cr, p, s.kind == Kind::Polygon);
            if (s.kind == Kind::Polygon) {
                // The star's outline crosses itself and encloses its middle twice, so this rule
                // leaves the middle unpainted, as GDI's default fill mode does.
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairoColour(cr, s.colour);
                // Keeps the path, which outline still has to stroke.
                cairo_fill_preserve(cr);
            }
            outline(cr, s);
            break;
        }
        case Kind::Ellipse: {
            // A unit circle is stretched to the box: corners (100,270) and (240,310) give the
            // centre (170,290) and radii of 70 and 20. The restore comes before the stroke so that
            // the pen isn't stretched too; the path survives it, as cairo doesn't save the path
            // with the state.
            cairo_save(cr);
            cairo_translate(cr, (p[0].x + p[1].x) / 2.0, (p[0].y + p[1].y) / 2.0);
            cairo_scale(cr, (p[1].x - p[0].x) / 2.0, (p[1].y - p[0].y) / 2.0);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairoColour(cr, s.colour);
            cairo_fill_preserve(cr);
            outline(cr, s);
            break;
        }
        case Kind::HatchedRectangle: {
            cairo_rectangle(cr, p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y);
            cairo_pattern_t* hatch = hatchPattern(s.hatch, s.colour);
            cairo_set_source(cr, hatch);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(hatch);
            outline(cr, s);  // the scene's pen, as GDI's Rectangle draws it
            // Without a pen outline returns early and leaves the rectangle as the current path, to
            // which the next scene would add its own.
            cairo_new_path(cr);
            break;
        }
        case Kind::Image: cairoImage(cr, s); break;
        case Kind::Triangle: {
            cairo_pattern_t* mesh = cairo_pattern_create_mesh();
            cairo_mesh_pattern_begin_patch(mesh);
            // Only two sides are drawn; ending the patch closes the third back to the first point.
            cairo_mesh_pattern_move_to(mesh, p[0].x, p[0].y);
            cairo_mesh_pattern_line_to(mesh, p[1].x, p[1].y);
            cairo_mesh_pattern_line_to(mesh, p[2].x, p[2].y);
            // Corners are numbered in the order of the points, so the middle point has the second
            // colour and the other two share the first.
            const COLORREF corners[3] = {grey(s.colour), grey(s.second), grey(s.colour)};
            for (unsigned i = 0; i < 3; ++i)
                cairo_mesh_pattern_set_corner_color_rgb(mesh, i, red(corners[i]) / 255.0, green(corners[i]) / 255.0,
                                                        blue(corners[i]) / 255.0);
            cairo_mesh_pattern_end_patch(mesh);
            cairo_set_source(cr, mesh);
            path(cr, p, true);
            cairo_fill(cr);
            cairo_pattern_destroy(mesh);
            break;
        }
        // Both gradients end here. The axis runs along one edge of the box: across from (100,100)
        // to (750,300) it goes from (100,100) to (750,100), so the colour changes with x alone.
        default: {
            const bool across = s.kind == Kind::HorizontalGradient;
            cairo_pattern_t* linear = cairo_pattern_create_linear(p[0].x, p[0].y, across ? p[1].x : p[0].x, across ? p[0].y : p[1].y);
            addStop(linear, 0, s.colour);
            addStop(linear, 1, s.second);
            cairo_rectangle(cr, p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y);
            cairo_set_source(cr, linear);
            cairo_fill(cr);
            cairo_pattern_destroy(linear);
        }
    }
}


std::vector<cairo_font_face_t*> g_cairoFaces;  // by kFaces index, for the process's life


// The line's position becomes the origin before the turn, so the text rotates about the start of
// its baseline. The save and restore keep the turn from the next line.
void cairoText(cairo_t* cr, const TextLine& l) {
    cairo_save(cr);
    cairo_set_font_face(cr, g_cairoFaces[static_cast<size_t>(l.face)]);
    cairo_set_font_size(cr, l.height);
    cairoColour(cr, l.colour);
    cairo_translate(cr, l.at.x, l.at.y);
    // Escapement counts tenths of a degree counterclockwise, while cairo's positive angles turn
    // clockwise with y pointing down, hence the minus: 900 becomes a quarter turn, and the text
    // runs up the page.
    cairo_rotate(cr, -l.escapement * M_PI / 1800);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, l.utf8.c_str());
    cairo_restore(cr);
}

// cairo's sink: a file beside the package's job, its bytes counted.
struct CairoSink {
    FILE* file = nullptr;
    size_t bytes = 0;
};

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<CairoSink*>(closure);
    sink->bytes += length;
    return std::fwrite(data, 1, length, sink->file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// From the surface's creation to its finish and the file's sync.
CairoJob printWithCairo(const std::vector<int>& pages, cairo_ps_level_t level, const std::string& file) {
    // Stays at zero when the file can't be opened, which bench_cairo_job turns into exit status 1.
    CairoJob out;
    const auto start = Clock::now();
    CairoSink sink{std::fopen(file.c_str(), "wb")};
    if (!sink.file) return out;
    // The page is US Letter in points. The surface keeps the address of sink, so sink and its file
    // must outlast the surface.
    cairo_surface_t* surface = cairo_ps_surface_create_for_stream(writeBytes, &sink, 612, 792);
    // The level has to be set before anything is drawn on the surface.
    cairo_ps_surface_restrict_to_level(surface, level);
    cairo_t* cr = cairo_create(surface);
    for (int page : pages) {
        cairo_save(cr);
        // Moved before scaling, so the margin is in points: x = 100 in the document lands at 18 +
        // 72 = 90 points. The save and restore around each page keep these transforms from adding
        // up.
        cairo_translate(cr, kMarginX, kMarginY);
        cairo_scale(cr, kPoint, kPoint);
        const Page content = pageContent(page);
        for (const Scene& s : content.scenes) cairoScene(cr, s);
        for (const TextLine& l : content.lines) cairoText(cr, l);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out what cairo still holds, so it must come before the file is closed and
    // the byte count is read.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    // The flush hands stdio's buffer to the system and the sync waits for the disk, both within
    // the measured time.
    std::fflush(sink.file);
    fsync(fileno(sink.file));
    std::fclose(sink.file);
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    out.bytes = sink.bytes;
    return out;
}


// The order of the calls gives each face its index. cairo goes on using the FreeType face, so it
// must stay open as long as text is drawn.
void addCairoFace(FT_Face face) { g_cairoFaces.push_back(cairo_ft_font_face_create_for_ft_face(face, 0)); }

bool openFaceFiles(const std::string& list) {
    // Neither the library nor its faces are released on success, because the cairo faces made from
    // them stay in use.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('|', at), list.size());
        FT_Face face = nullptr;
        if (FT_New_Face(library, list.substr(at, end - at).c_str(), 0, &face) != 0) return false;
        addCairoFace(face);
        at = end + 1;
    }
    // Counts the faces added earlier as well, so a list that is too short or too long fails, and
    // so does a second call.
    return g_cairoFaces.size() == std::size(kFaces);
}

}  // namespace dorvax::bench
