#pragma once
// Plain, independent reference for the 3D math, the vertex builders and the OBJ reader's line
// rules. Written from the behaviour's description alone, kept deliberately naive (no sharing with
// the engine code) so the comparison tests catch a misreading shared by the engine and its own
// tests.
//
// How the open points are read here:
// - Row vectors: p' = p * M, so x' = x m00 + y m10 + z m20 + m30. A * B applies A first:
//   (A * B)[r][c] = sum_k A[r][k] B[k][c].
// - RotationAxis follows the listed entries literally (no sign flip for the row-vector form).
// - Object matrix: R1 = RotX(rx) * RotY(ry); roll axis a = (0, 0, 1) * R1 (direction only);
//   M = R1 * RotationAxis(a, rz) * Translation(pos). The scaled one puts Scaling first.
// - Camera direction d = (0, 0, 1) * RotX(rx) * RotY(ry); eye = target - distance * d.
// - Mirror maps c to max + min - c with the list's own bounds; Rotate90 x: (y, z) -> (-z, y),
//   y: (x, z) -> (-z, x), z: (x, y) -> (-y, x), applied x then y then z.
// - Plane divisions count as 1..1000. Stair steps are not divisions: at most 10000, and no step
//   (n <= 0) builds no vertex, as the step loop 0..n-1 reads.
// - OBJ: lines split at LF; CR and tab count as separators like space (a deliberate mend).
//   "v" needs at least three coordinates, else the line is skipped; extra tokens are not converted.
//   "f" with exactly 3 or 4 references; the count is checked first (a pentagon with garbage is
//   ignored), then every reference's text before the first '/' is converted strictly (malformed
//   or out of 32-bit range: the read fails; empty text is 0, so "/2" names no vertex), then the
//   face is added only when every index (number - 1) is in 0..vertices-so-far-1. A malformed or
//   non-finite coordinate fails the read. A failed read leaves the caller's lists as they were. An
//   empty file fails; a file of only blanks reads as true with nothing added. Accepted numbers:
//   optional sign, digits, optional fraction, optional exponent (C locale), finite; integers:
//   optional sign and digits only.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ref3d {

struct V3 {
  double x = 0, y = 0, z = 0;
};
using M4 = std::array<std::array<double, 4>, 4>;

inline M4 Identity() {
  M4 m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}
inline M4 Mul(const M4& a, const M4& b) {
  M4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
      r[i][j] = s;
    }
  return r;
}
inline V3 Point(const V3& p, const M4& m) {
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
          p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}
inline V3 Direction(const V3& p, const M4& m) {
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0],
          p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
}
inline M4 Translation(const V3& t) {
  M4 m = Identity();
  m[3][0] = t.x;
  m[3][1] = t.y;
  m[3][2] = t.z;
  return m;
}
inline M4 Scaling(double sx, double sy, double sz) {
  M4 m = Identity();
  m[0][0] = sx;
  m[1][1] = sy;
  m[2][2] = sz;
  return m;
}
inline M4 RotX(double a) {
  M4 m = Identity();
  m[1][1] = std::cos(a);
  m[1][2] = -std::sin(a);
  m[2][1] = std::sin(a);
  m[2][2] = std::cos(a);
  return m;
}
inline M4 RotY(double a) {
  M4 m = Identity();
  m[0][0] = std::cos(a);
  m[0][2] = std::sin(a);
  m[2][0] = -std::sin(a);
  m[2][2] = std::cos(a);
  return m;
}
inline M4 RotAxis(const V3& u, double a) {
  const double c = std::cos(a), s = std::sin(a), t = 1 - c;
  const double x = u.x, y = u.y, z = u.z;
  M4 m = Identity();
  m[0][0] = c + t * x * x;
  m[0][1] = t * x * y - z * s;
  m[0][2] = t * x * z + y * s;
  m[1][0] = t * x * y + z * s;
  m[1][1] = c + t * y * y;
  m[1][2] = t * y * z - x * s;
  m[2][0] = t * x * z - y * s;
  m[2][1] = t * y * z + x * s;
  m[2][2] = c + t * z * z;
  return m;
}
inline M4 FlattenY() {
  M4 m = Identity();
  m[1][1] = 0;
  return m;
}
inline M4 ObjectMatrix(const V3& pos, double rx, double ry, double rz) {
  const M4 r1 = Mul(RotX(rx), RotY(ry));
  const V3 a = Direction({0, 0, 1}, r1);
  return Mul(Mul(r1, RotAxis(a, rz)), Translation(pos));
}
inline M4 ObjectMatrixScaled(const V3& pos, double rx, double ry, double rz, double sx, double sy,
                             double sz) {
  const M4 r1 = Mul(RotX(rx), RotY(ry));
  const V3 a = Direction({0, 0, 1}, r1);
  return Mul(Mul(Mul(Scaling(sx, sy, sz), r1), RotAxis(a, rz)), Translation(pos));
}
inline V3 CameraDirection(double rx, double ry) {
  return Direction(Direction({0, 0, 1}, RotX(rx)), RotY(ry));
}
inline V3 CameraEye(const V3& target, double distance, double rx, double ry) {
  const V3 d = CameraDirection(rx, ry);
  return {target.x - distance * d.x, target.y - distance * d.y, target.z - distance * d.z};
}

// ---- vertex lists ----
inline int ClampDiv(int n, int most, int least = 1) {
  return n < least ? least : (n > most ? most : n);
}

inline std::vector<V3> Box(double x, double y, double z) {
  const double hx = x / 2, hz = z / 2;
  return {{-hx, y, hz}, {hx, y, hz}, {hx, y, -hz}, {-hx, y, -hz},
          {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}, {-hx, 0, -hz}};
}
inline std::vector<V3> Plane(double x, double z, int nx, int nz) {
  nx = ClampDiv(nx, 1000);
  nz = ClampDiv(nz, 1000);
  std::vector<V3> v;
  for (int i = 0; i <= nz; ++i)
    for (int j = 0; j <= nx; ++j) v.push_back({x / nx * j - x / 2, 0, z / nz * i - z / 2});
  return v;
}
inline std::vector<V3> Roof(double x, double y, double z, double m) {
  const double hx = x / 2, hz = z / 2, r = (0.5 - m) * z;
  return {{-hx, y, r}, {hx, y, r}, {-hx, 0, -hz}, {hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}};
}
inline std::vector<V3> Stairway(double x, double y, double z, int n) {
  n = ClampDiv(n, 10000, 0);
  const double hx = x / 2;
  std::vector<V3> v;
  for (int i = 0; i < n; ++i) {
    const double y0 = y * i, y1 = y * (i + 1), z0 = z * i, z1 = z * (i + 1);
    v.insert(v.end(), {{-hx, y1, z0},
                       {hx, y1, z0},
                       {hx, y0, z0},
                       {-hx, y0, z0},
                       {-hx, y1, z1},
                       {hx, y1, z1},
                       {hx, y1, z0},
                       {-hx, y1, z0}});
  }
  return v;
}
inline std::vector<V3> BoxFromBounds(double x0, double x1, double y0, double y1, double z0,
                                     double z1) {
  return {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0},
          {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}};
}
inline std::vector<std::array<int, 4>> PlaneFaces(int nx, int nz) {
  nx = ClampDiv(nx, 1000);
  nz = ClampDiv(nz, 1000);
  std::vector<std::array<int, 4>> f;
  for (int i = 0; i < nz; ++i)
    for (int j = 0; j < nx; ++j) {
      const int a = j + (nx + 1) * i;
      f.push_back({a, a + 1, a + nx + 2, a + nx + 1});
    }
  return f;
}
inline void Mirror(std::vector<V3>& v, bool fx, bool fy, bool fz) {
  if (v.empty()) return;
  V3 lo = v[0], hi = v[0];
  for (const V3& p : v) {
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
  }
  for (V3& p : v) {
    if (fx) p.x = hi.x - (p.x - lo.x);
    if (fy) p.y = hi.y - (p.y - lo.y);
    if (fz) p.z = hi.z - (p.z - lo.z);
  }
}
inline void Rotate90(std::vector<V3>& v, bool fx, bool fy, bool fz) {
  for (V3& p : v) {
    if (fx) p = {p.x, -p.z, p.y};
    if (fy) p = {-p.z, p.y, p.x};
    if (fz) p = {-p.y, p.x, p.z};
  }
}

// ---- OBJ lines ----
struct ObjFace {
  int num = 0;
  std::array<int, 4> idx{};
};
struct ObjResult {
  bool ok = false;
  std::vector<V3> vertices;
  std::vector<ObjFace> faces;
};
inline bool RefDouble(const std::string& s, double& out) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t ed = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++ed;
    if (ed == 0) return false;
  }
  if (i != s.size()) return false;
  out = std::strtod(s.c_str(), nullptr);
  return std::isfinite(out);
}
inline bool RefInt(const std::string& s, int& out) {
  if (s.empty()) {  // the strict conversion takes empty text as 0
    out = 0;
    return true;
  }
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}
inline ObjResult ReadObjText(const std::string& text) {
  ObjResult r;
  if (text.empty()) return r;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> tok;
    std::string cur;
    for (size_t i = start; i < end; ++i) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        if (!cur.empty()) tok.push_back(cur), cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) tok.push_back(cur);
    start = end + 1;
    if (tok.empty()) continue;
    if (tok[0] == "v") {
      if (tok.size() < 4) continue;
      V3 p;
      if (!RefDouble(tok[1], p.x) || !RefDouble(tok[2], p.y) || !RefDouble(tok[3], p.z)) return {};
      r.vertices.push_back(p);
    } else if (tok[0] == "f") {
      const size_t n = tok.size() - 1;
      if (n != 3 && n != 4) continue;
      ObjFace f;
      f.num = static_cast<int>(n);
      bool inside = true;
      for (size_t k = 0; k < n; ++k) {
        int num = 0;
        if (!RefInt(tok[k + 1].substr(0, tok[k + 1].find('/')), num)) return {};
        const long long idx = static_cast<long long>(num) - 1;
        if (idx < 0 || idx >= static_cast<long long>(r.vertices.size())) inside = false;
        f.idx[k] = static_cast<int>(idx);
      }
      if (inside) r.faces.push_back(f);
    }
  }
  r.ok = true;
  return r;
}

// ---- MQO lines ----
// Read here: tokens split at spaces, each token stripped of tab, CR and LF, empty ones dropped.
// In a vertex chunk a line of exactly three tokens is a vertex; in a face chunk a line of more than
// three tokens is a face whose count converts strictly (else the read fails). Counts 3 and 4 take
// the digits of the next n tokens (no digits: 0; too many digits for 32 bits: the read fails)
// plus the base; a count-4 line without four corner tokens is skipped; an index outside the
// vertices read so far fails the read. "vertex"/"face" open, "}" closes (the base moves only when
// a face chunk closes). At the end every face is reversed. Any failure leaves the lists as they
// were (the mend of the partial list).
inline ObjResult ReadMqoText(const std::string& text) {
  ObjResult r;
  if (text.empty()) return r;
  bool inV = false, inF = false;
  long long base = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> tok;
    std::string cur;
    for (size_t i = start; i <= end; ++i) {
      const char c = i < end ? text[i] : ' ';
      if (c == ' ') {
        std::string t;
        for (char d : cur)
          if (d != '\t' && d != '\r' && d != '\n') t += d;
        if (!t.empty()) tok.push_back(t);
        cur.clear();
      } else {
        cur += c;
      }
    }
    start = end + 1;
    if (tok.empty()) continue;
    if (inV && tok.size() == 3) {
      V3 p;
      if (!RefDouble(tok[0], p.x) || !RefDouble(tok[1], p.y) || !RefDouble(tok[2], p.z)) return {};
      r.vertices.push_back(p);
    }
    if (inF && tok.size() > 3) {
      int n = 0;
      if (!RefInt(tok[0], n)) return {};
      if ((n == 3 || n == 4) && tok.size() >= size_t(n) + 1) {
        ObjFace f;
        f.num = n;
        for (int k = 0; k < n; ++k) {
          std::string digits;
          for (char d : tok[size_t(k) + 1])
            if (d >= '0' && d <= '9') digits += d;
          int v = 0;
          if (!RefInt(digits, v)) return {};
          const long long idx = base + v;
          if (idx < 0 || idx >= static_cast<long long>(r.vertices.size())) return {};
          f.idx[size_t(k)] = static_cast<int>(idx);
        }
        r.faces.push_back(f);
      }
    }
    if (tok[0] == "vertex")
      inV = true;
    else if (tok[0] == "face")
      inF = true;
    else if (tok[0] == "}") {
      if (inF) base = static_cast<long long>(r.vertices.size());
      inV = inF = false;
    }
  }
  for (ObjFace& f : r.faces) {
    if (f.num == 3)
      std::swap(f.idx[0], f.idx[2]);
    else
      std::swap(f.idx[1], f.idx[3]);
  }
  r.ok = true;
  return r;
}

}  // namespace ref3d
