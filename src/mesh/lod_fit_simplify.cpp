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
  base_.clear();
  // One simplifier vertex per (vertex, texture coordinate) corner: corners of one position
  // with other coordinates are the seams the simplifier keeps.
  //
  // A pole is the exception: one position whose corners take many coordinates along one
  // edge of the texture (a row that the sphere closes into a point). As many vertices it
  // could never move nor lose its fan of triangles; it is one vertex here, and each
  // triangle round it takes back the coordinate nearest to its other corners.
  pole_.assign(high.V.size(), 0);
  {
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;  // (vertex, coordinate)
    for (const TFRec& f : high.F)
      if (f.isUse)
        for (std::size_t k = 0; k < 3; ++k) pairs.emplace_back(f.vp[k], f.tp[k]);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    // More than two coordinates, all on one row of the texture: a seam has two.
    for (std::size_t i = 0; i < pairs.size();) {
      std::size_t j = i;
      bool oneRow = true;
      const double v = high.T[std::size_t(pairs[i].second)].t[1];
      while (j < pairs.size() && pairs[j].first == pairs[i].first) {
        oneRow = oneRow && high.T[std::size_t(pairs[j].second)].t[1] == v;
        ++j;
      }
      pole_[std::size_t(pairs[i].first)] = j - i > 2 && oneRow;
      i = j;
    }
  }
  std::unordered_map<std::uint64_t, unsigned int> corner;
  corner.reserve(high.T.size() * 2);
  const auto add = [&](std::int32_t v, std::int32_t t) {
    if (pole_[std::size_t(v)]) t = -1;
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
  poleTextures_.clear();
  for (const TFRec& f : high.F)
    if (f.isUse)
      for (std::size_t k = 0; k < 3; ++k) {
        index_.push_back(add(f.vp[k], f.tp[k]));
        if (pole_[std::size_t(f.vp[k])]) {
          auto& list = poleTextures_[f.vp[k]];
          if (std::find(list.begin(), list.end(), f.tp[k]) == list.end()) list.push_back(f.tp[k]);
        }
      }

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

void LODSimplifier::rebase(float targetError) {
  base_.clear();
  if (targetError <= 0 || index_.empty()) return;
  base_.resize(index_.size());
  base_.resize(meshopt_simplify(base_.data(), index_.data(), index_.size(), position_.data(),
                                vertexOf_.size(), 3 * sizeof(float), 0, targetError, 0, nullptr));
}

std::int32_t LODSimplifier::PoleTexture(const TFRec& f, std::size_t k) const {
  // The pole's coordinate whose u is nearest the mean u of the triangle's other corners
  // (a triangle has one pole corner at most: the others are of the ring round it).
  const TLODMesh& high = *high_;
  double u = 0;
  int others = 0;
  for (std::size_t c = 0; c < 3; ++c)
    if (c != k && f.tp[c] >= 0) u += high.T[std::size_t(f.tp[c])].t[0], ++others;
  u = others > 0 ? u / others : 0;
  const auto& list = poleTextures_.at(f.vp[k]);
  std::int32_t best = list.front();
  for (std::int32_t t : list)
    if (std::fabs(high.T[std::size_t(t)].t[0] - u) < std::fabs(high.T[std::size_t(best)].t[0] - u))
      best = t;
  return best;
}

int LODSimplifier::simplify(float targetError, double hardAngle, TLODMesh& out, LODWork& work) {
  const TLODMesh& high = *high_;
  const std::vector<unsigned>& from = base_.empty() ? index_ : base_;
  result_.resize(from.size());
  const std::size_t n =
      from.empty() ? 0
                   : meshopt_simplify(result_.data(), from.data(), from.size(), position_.data(),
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
    for (std::size_t k = 0; k < 3; ++k)
      if (f.tp[k] < 0) f.tp[k] = PoleTexture(f, k);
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
