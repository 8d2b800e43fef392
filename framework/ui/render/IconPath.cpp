#include "framework/ui/render/IconPath.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "framework/ui/render/raster/Canvas.h"

namespace zk::ui::render {
namespace {

bool IsSeparator(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A cursor over number tokens.
struct Numbers {
  std::string_view text;
  std::size_t at = 0;

  void Skip() {
    while (at < text.size() && IsSeparator(text[at])) ++at;
  }
  bool AtEnd() {
    Skip();
    return at >= text.size();
  }
  std::optional<double> Next() {
    Skip();
    if (at >= text.size() || IsLetter(text[at])) return std::nullopt;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    // from_chars takes no leading plus sign.
    bool plus = false;
    if (*first == '+') {
      plus = true;
      ++first;
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || (plus && first < last && *first == '-')) return std::nullopt;
    at = static_cast<std::size_t>(ptr - text.data());
    return value;
  }
  // An arc flag: one character 0 or 1 (needing no separator after it), or a number.
  std::optional<bool> Flag() {
    Skip();
    if (at < text.size() && (text[at] == '0' || text[at] == '1')) {
      return text[at++] == '1';
    }
    std::optional<double> v = Next();
    if (!v) return std::nullopt;
    return *v != 0.0;
  }
};

zk::Point P(double x, double y) {
  return {static_cast<float>(x), static_cast<float>(y)};
}

int CurveSegments(double length, float tolerance) {
  const double n = std::ceil(std::sqrt(std::max(length, 0.0) / (8.0 * tolerance)));
  return static_cast<int>(std::clamp(n, 2.0, 256.0));
}

void Cubic(raster::Path& path, zk::Point p0, zk::Point a, zk::Point b, zk::Point p, float tolerance) {
  const double len =
      std::hypot(a.x - p0.x, a.y - p0.y) + std::hypot(b.x - a.x, b.y - a.y) + std::hypot(p.x - b.x, p.y - b.y);
  const int n = CurveSegments(len, tolerance);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    path.LineTo(P(u * u * u * p0.x + 3 * u * u * t * a.x + 3 * u * t * t * b.x + t * t * t * p.x,
                  u * u * u * p0.y + 3 * u * u * t * a.y + 3 * u * t * t * b.y + t * t * t * p.y));
  }
}

void Quad(raster::Path& path, zk::Point p0, zk::Point c, zk::Point p, float tolerance) {
  const double len = std::hypot(c.x - p0.x, c.y - p0.y) + std::hypot(p.x - c.x, p.y - c.y);
  const int n = CurveSegments(len, tolerance);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    path.LineTo(P(u * u * p0.x + 2 * u * t * c.x + t * t * p.x, u * u * p0.y + 2 * u * t * c.y + t * t * p.y));
  }
}

// The SVG endpoint arc (endpoint-to-centre conversion), flattened.
void Arc(raster::Path& path, zk::Point from, double rx, double ry, double rotation, bool large, bool sweep,
         zk::Point to, float tolerance) {
  if (rx == 0.0 || ry == 0.0) {
    path.LineTo(to);
    return;
  }
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const double phi = rotation * std::numbers::pi / 180.0;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double dx = (from.x - to.x) / 2.0, dy = (from.y - to.y) / 2.0;
  const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1.0) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double k = den > 0.0 ? std::sqrt(std::max(num / den, 0.0)) : 0.0;
  if (large == sweep) k = -k;
  const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
  const double cx = cs * cx1 - sn * cy1 + (from.x + to.x) / 2.0;
  const double cy = sn * cx1 + cs * cy1 + (from.y + to.y) / 2.0;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  const int n = CurveSegments(std::fabs(delta) * std::max(rx, ry), tolerance);
  for (int i = 1; i <= n; ++i) {
    const double t = theta1 + delta * i / n;
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    path.LineTo(i == n ? to : P(cx + cs * ex - sn * ey, cy + sn * ex + cs * ey));
  }
}

void AppendPathData(raster::Path& path, std::string_view d, float tolerance) {
  Numbers nums{d};
  zk::Point current, start, lastCubic, lastQuad;
  bool hasCurrent = false;
  bool reopen = false;  // after Z, drawing continues from the subpath's start
  char command = 0;
  char previous = 0;
  while (!nums.AtEnd()) {
    const char c = d[nums.at];
    if (IsLetter(c)) {
      command = c;
      ++nums.at;
    } else if (command == 0) {
      return;  // a number before any command
    } else if (command == 'M') {
      command = 'L';
    } else if (command == 'm') {
      command = 'l';
    }
    const char upper = static_cast<char>(command >= 'a' ? command - 'a' + 'A' : command);
    if (std::string_view("ACHLMQSTVZ").find(upper) == std::string_view::npos) return;
    const bool relative = command >= 'a';
    if (upper == 'Z') {
      if (hasCurrent) {
        path.Close();
        current = start;
        reopen = true;
      }
      previous = command;
      continue;
    }
    if (upper != 'M' && !hasCurrent) return;
    if (upper != 'M' && reopen) path.MoveTo(current);
    reopen = false;
    const float ox = relative ? current.x : 0.0f, oy = relative ? current.y : 0.0f;
    auto num = [&]() { return nums.Next(); };
    switch (upper) {
      case 'M': {
        auto x = num(), y = num();
        if (!x || !y) return;
        current = start = P(*x + (relative && hasCurrent ? ox : 0), *y + (relative && hasCurrent ? oy : 0));
        path.MoveTo(current);
        hasCurrent = true;
        break;
      }
      case 'L': {
        auto x = num(), y = num();
        if (!x || !y) return;
        current = P(*x + ox, *y + oy);
        path.LineTo(current);
        break;
      }
      case 'H': {
        auto x = num();
        if (!x) return;
        current = P(*x + ox, current.y);
        path.LineTo(current);
        break;
      }
      case 'V': {
        auto y = num();
        if (!y) return;
        current = P(current.x, *y + oy);
        path.LineTo(current);
        break;
      }
      case 'C': {
        auto x1 = num(), y1 = num(), x2 = num(), y2 = num(), x = num(), y = num();
        if (!x1 || !y1 || !x2 || !y2 || !x || !y) return;
        const zk::Point a = P(*x1 + ox, *y1 + oy), b = P(*x2 + ox, *y2 + oy), p = P(*x + ox, *y + oy);
        Cubic(path, current, a, b, p, tolerance);
        lastCubic = b;
        current = p;
        break;
      }
      case 'S': {
        auto x2 = num(), y2 = num(), x = num(), y = num();
        if (!x2 || !y2 || !x || !y) return;
        const bool reflect = previous == 'C' || previous == 'c' || previous == 'S' || previous == 's';
        const zk::Point a = reflect ? zk::Point{2 * current.x - lastCubic.x, 2 * current.y - lastCubic.y} : current;
        const zk::Point b = P(*x2 + ox, *y2 + oy), p = P(*x + ox, *y + oy);
        Cubic(path, current, a, b, p, tolerance);
        lastCubic = b;
        current = p;
        break;
      }
      case 'Q': {
        auto x1 = num(), y1 = num(), x = num(), y = num();
        if (!x1 || !y1 || !x || !y) return;
        const zk::Point c1 = P(*x1 + ox, *y1 + oy), p = P(*x + ox, *y + oy);
        Quad(path, current, c1, p, tolerance);
        lastQuad = c1;
        current = p;
        break;
      }
      case 'T': {
        auto x = num(), y = num();
        if (!x || !y) return;
        const bool reflect = previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't';
        const zk::Point c1 = reflect ? zk::Point{2 * current.x - lastQuad.x, 2 * current.y - lastQuad.y} : current;
        const zk::Point p = P(*x + ox, *y + oy);
        Quad(path, current, c1, p, tolerance);
        lastQuad = c1;
        current = p;
        break;
      }
      case 'A': {
        auto rx = num(), ry = num(), rot = num();
        if (!rx || !ry || !rot) return;
        auto large = nums.Flag();
        if (!large) return;
        auto sweep = nums.Flag();
        if (!sweep) return;
        auto x = num(), y = num();
        if (!x || !y) return;
        const zk::Point p = P(*x + ox, *y + oy);
        Arc(path, current, *rx, *ry, *rot, *large, *sweep, p, tolerance);
        current = p;
        break;
      }
      default:
        return;
    }
    previous = command;
  }
}

double Attr(std::string_view element, const char* name) {
  std::string value;
  if (!AttributeValue(element, name, value)) return 0.0;
  Numbers n{value};
  return n.Next().value_or(0.0);
}

void RoundedRect(raster::Path& path, double x, double y, double w, double h, double rx, double ry, float tolerance) {
  rx = std::min(rx, w / 2.0);
  ry = std::min(ry, h / 2.0);
  const int n = CurveSegments(std::max(rx, ry) * 1.6, tolerance);
  // Corners clockwise on screen from the top-right one.
  const double cxs[4] = {x + w - rx, x + w - rx, x + rx, x + rx};
  const double cys[4] = {y + ry, y + h - ry, y + h - ry, y + ry};
  const double a0[4] = {-std::numbers::pi / 2, 0, std::numbers::pi / 2, std::numbers::pi};
  path.MoveTo(P(x + rx, y));
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i <= n; ++i) {
      const double t = a0[c] + (std::numbers::pi / 2) * i / n;
      path.LineTo(P(cxs[c] + rx * std::cos(t), cys[c] + ry * std::sin(t)));
    }
  }
  path.Close();
}

}  // namespace

bool AttributeValue(std::string_view element, const char* name, std::string& value) {
  const std::string key = std::string(name) + "=\"";
  for (std::size_t at = element.find(key); at != std::string_view::npos; at = element.find(key, at + 1)) {
    if (at == 0 || !IsSpace(element[at - 1])) continue;
    const std::size_t begin = at + key.size();
    const std::size_t end = element.find('"', begin);
    if (end == std::string_view::npos) return false;
    value.assign(element.substr(begin, end - begin));
    return true;
  }
  return false;
}

void AppendPointList(raster::Path& path, std::string_view points, bool closed) {
  Numbers nums{points};
  bool any = false;
  for (;;) {
    auto x = nums.Next();
    if (!x) break;
    auto y = nums.Next();
    if (!y) break;
    if (!any) {
      path.MoveTo(P(*x, *y));
      any = true;
    } else {
      path.LineTo(P(*x, *y));
    }
  }
  if (closed && any) path.Close();
}

raster::Path CreateIconPath(std::string_view markup, float tolerance) {
  raster::Path path(tolerance);
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = markup.find('<', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = markup.find('>', open);
    if (close == std::string_view::npos) break;
    const std::string_view e = markup.substr(open, close - open + 1);
    at = close + 1;
    auto begins = [&](std::string_view tag) { return e.substr(0, tag.size()) == tag; };
    if (begins("<path")) {
      std::string d;
      if (AttributeValue(e, "d", d)) AppendPathData(path, d, tolerance);
    } else if (begins("<polyline")) {
      std::string points;
      if (AttributeValue(e, "points", points)) AppendPointList(path, points, false);
    } else if (begins("<polygon")) {
      std::string points;
      if (AttributeValue(e, "points", points)) AppendPointList(path, points, true);
    } else if (begins("<line")) {
      path.MoveTo(P(Attr(e, "x1"), Attr(e, "y1")));
      path.LineTo(P(Attr(e, "x2"), Attr(e, "y2")));
    } else if (begins("<rect")) {
      const double x = Attr(e, "x"), y = Attr(e, "y"), w = Attr(e, "width"), h = Attr(e, "height");
      const double rx = Attr(e, "rx");
      std::string ryText;
      const double ry = AttributeValue(e, "ry", ryText) ? Attr(e, "ry") : rx;
      if (rx > 0.0 || ry > 0.0) {
        RoundedRect(path, x, y, w, h, rx > 0.0 ? rx : ry, ry > 0.0 ? ry : rx, tolerance);
      } else {
        path.AddRect({static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)});
      }
    } else if (begins("<circle")) {
      const double r = Attr(e, "r"), cx = Attr(e, "cx"), cy = Attr(e, "cy");
      path.AddEllipse({static_cast<float>(cx - r), static_cast<float>(cy - r), static_cast<float>(2 * r),
                       static_cast<float>(2 * r)});
    }
  }
  return path;
}

zk::Size ParseSvgViewBox(std::string_view markup) {
  const zk::Size fallback{24.0f, 24.0f};
  const std::size_t at = markup.find("viewBox");
  if (at == std::string_view::npos) return fallback;
  std::size_t p = markup.find('=', at);
  if (p == std::string_view::npos) return fallback;
  ++p;
  float v[4];
  for (float& out : v) {
    while (p < markup.size() &&
           (markup[p] == '\t' || markup[p] == ' ' || markup[p] == '"' || markup[p] == '\'' || markup[p] == ',')) {
      ++p;
    }
    if (p < markup.size() && markup[p] == '+') ++p;
    auto [ptr, ec] = std::from_chars(markup.data() + p, markup.data() + markup.size(), out);
    if (ec != std::errc()) return fallback;
    p = static_cast<std::size_t>(ptr - markup.data());
  }
  if (v[2] > 0.0f && v[3] > 0.0f) return {v[2], v[3]};
  return fallback;
}

IconSvgTraits ReadIconSvgTraits(std::string_view markup) {
  IconSvgTraits t;
  const std::size_t end = markup.find('>');
  if (end == std::string_view::npos) return t;
  const std::string_view header = markup.substr(0, end + 1);
  std::string value;
  if (AttributeValue(header, "viewBox", value)) {
    Numbers n{value};
    double v[4] = {0, 0, 0, 0};
    int read = 0;
    for (; read < 4; ++read) {
      auto x = n.Next();
      if (!x) break;
      v[read] = *x;
    }
    if (read == 4 && v[2] > 0.0 && v[3] > 0.0) {
      t.viewBoxWidth = v[2];
      t.viewBoxHeight = v[3];
    }
  }
  t.filled = !(AttributeValue(header, "fill", value) && value == "none");
  t.evenOdd = AttributeValue(header, "fill-rule", value) && value == "evenodd";
  return t;
}

bool RasterizeIcon(std::string_view markup, int width, int height, std::vector<std::uint8_t>& coverage) {
  if (width <= 0 || height <= 0) return false;
  const IconSvgTraits traits = ReadIconSvgTraits(markup);
  const double fit = std::min(width / traits.viewBoxWidth, height / traits.viewBoxHeight);
  const raster::Path path = CreateIconPath(markup, static_cast<float>(0.02 / fit));
  if (path.Empty()) return false;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
  raster::Canvas canvas(pixels.data(), width, height, static_cast<std::size_t>(width));
  const float l = static_cast<float>(fit);
  canvas.ConcatTransform({l, 0, 0, l, static_cast<float>((width - traits.viewBoxWidth * fit) / 2.0),
                          static_cast<float>((height - traits.viewBoxHeight * fit) / 2.0)});
  const zk::Color white{1, 1, 1, 1};
  if (traits.filled) {
    canvas.FillPath(path, traits.evenOdd ? raster::FillRule::EvenOdd : raster::FillRule::NonZero, white);
  } else {
    raster::StrokeStyle style;
    style.width = 2.0f;
    style.cap = raster::LineCap::Round;
    style.join = raster::LineJoin::Round;
    canvas.StrokePath(path, style, white);
  }
  coverage.resize(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) coverage[i] = static_cast<std::uint8_t>(pixels[i] >> 24);
  return true;
}

}  // namespace zk::ui::render
