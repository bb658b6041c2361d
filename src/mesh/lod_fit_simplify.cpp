// The high level simplified by meshoptimizer, keeping what a level must keep: the texture
// seams, the box and triangles with area.
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "mesh/lod_fit.h"

namespace turnel {

void LODSimplifier::prepare(const TLODMesh& high) {
  high_ = &high;
  position_.clear();
  vertexOf_.clear();
  textureOf_.clear();
  index_.clear();
  // One simplifier vertex per (vertex, texture coordinate) corner: corners of one position
  // with other coordinates are the seams the simplifier keeps.
  std::unordered_map<std::uint64_t, unsigned int> corner;
  corner.reserve(high.T.size() * 2);
  const auto add = [&](std::int32_t v, std::int32_t t) {
    const std::uint64_t key = (std::uint64_t(std::uint32_t(v)) << 32) | std::uint32_t(t);
    const auto [it, fresh] = corner.try_emplace(key, unsigned(vertexOf_.size()));
    if (fresh) {
      vertexOf_.push_back(v);
      textureOf_.push_back(t);
      const TDbl3D& p = high.V[std::size_t(v)].v;
      position_.insert(position_.end(), {float(p[0]), float(p[1]), float(p[2])});
    }
    return it->second;
  };
  for (const TFRec& f : high.F)
    if (f.isUse)
      for (std::size_t k = 0; k < 3; ++k) index_.push_back(add(f.vp[k], f.tp[k]));

  // The box: one corner at each extreme stays where it is. Its triangles are shared out
  // among three copies of it, which makes it a vertex the simplifier will not move (more
  // than two vertices at one position, and edges it cannot pair).
  const std::size_t nv = vertexOf_.size();
  if (nv == 0) return;
  std::array<std::size_t, 6> extreme{};
  for (std::size_t v = 0; v < nv; ++v)
    for (std::size_t a = 0; a < 3; ++a) {
      if (position_[3 * v + a] < position_[3 * extreme[a] + a]) extreme[a] = v;
      if (position_[3 * v + a] > position_[3 * extreme[a + 3] + a]) extreme[a + 3] = v;
    }
  float lo[3], hi[3];
  for (std::size_t a = 0; a < 3; ++a) {
    lo[a] = position_[3 * extreme[a] + a];
    hi[a] = position_[3 * extreme[a + 3] + a];
  }
  scale_ = std::max({double(hi[0] - lo[0]), double(hi[1] - lo[1]), double(hi[2] - lo[2])});
  std::vector<char> held(nv, 0);
  for (std::size_t e : extreme) held[e] = 1;
  std::vector<unsigned> copies(nv, 0);  // first of the two extra copies
  std::vector<unsigned> turn(nv, 0);
  for (std::size_t v = 0; v < nv; ++v) {
    if (!held[v]) continue;
    copies[v] = unsigned(vertexOf_.size());
    for (int c = 0; c < 2; ++c) {
      vertexOf_.push_back(vertexOf_[v]);
      textureOf_.push_back(textureOf_[v]);
      position_.insert(position_.end(), {position_[3 * v], position_[3 * v + 1], position_[3 * v + 2]});
    }
  }
  for (unsigned& i : index_) {
    if (!held[i]) continue;
    const unsigned t = turn[i]++ % 3;
    if (t > 0) i = copies[i] + t - 1;
  }
}

int LODSimplifier::simplify(float targetError, double hardAngle, TLODMesh& out, LODWork& work) {
  const TLODMesh& high = *high_;
  result_.resize(index_.size());
  const std::size_t n =
      index_.empty() ? 0
                     : meshopt_simplify(result_.data(), index_.data(), index_.size(), position_.data(),
                                        vertexOf_.size(), 3 * sizeof(float), 0, targetError, 0, nullptr);
  result_.resize(n);

  out.V.assign(high.V.begin(), high.V.end());
  out.T.assign(high.T.begin(), high.T.end());
  for (TTRec& t : out.T) t.isUse = true;
  out.N.clear();
  out.F.resize(n / 3);
  int triangles = 0;
  for (std::size_t m = 0; m < n / 3; ++m) {
    TFRec& f = out.F[m];
    for (std::size_t k = 0; k < 3; ++k) {
      const unsigned s = result_[3 * m + k];
      f.vp[k] = vertexOf_[s];
      f.tp[k] = textureOf_[s];
      f.np[k] = 0;
    }
    const TDbl3D& p0 = out.V[std::size_t(f.vp[0])].v;
    const TDbl3D& p1 = out.V[std::size_t(f.vp[1])].v;
    const TDbl3D& p2 = out.V[std::size_t(f.vp[2])].v;
    // Two corners at one vertex (a seam folded shut), or no area as computed or written.
    f.isUse = f.vp[0] != f.vp[1] && f.vp[1] != f.vp[2] && f.vp[0] != f.vp[2] &&
              !Dbl3DSame(p0, p1) && !Dbl3DSame(p1, p2) && !Dbl3DSame(p0, p2) &&
              !LODTriangleFlat(p0, p1, p2);
    if (f.isUse) {
      f.n = Dbl3DTriNormal(p0, p1, p2);
      f.area = Dbl3DLength(Dbl3DCross(Dbl3DSub(p1, p0), Dbl3DSub(p2, p0))) / 2;
      ++triangles;
    } else {
      f.n = {0, 0, 0};
      f.area = 0;
    }
  }
  LODMeshFinish(out, hardAngle, work);
  return triangles;
}

}  // namespace turnel
