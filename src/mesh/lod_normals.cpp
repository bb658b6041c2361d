// Clean-up after welding and the crease-angle normals, one normal per triangle corner.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "mesh/lod_mesh.h"

namespace turnel {

void LODMeshFinish(TLODMesh& mesh, double hardAngle, LODWork& work) {
  std::size_t used = 0;
  for (const TFRec& f : mesh.F) used += f.isUse ? 1 : 0;

  // Vertex -> triangles index (CSR), each list in triangle order.
  const std::size_t nv = mesh.V.size();
  auto& start = work.adjStart;
  auto& tri = work.adjTri;
  start.assign(nv + 1, 0);
  for (const TFRec& f : mesh.F)
    if (f.isUse)
      for (auto v : f.vp) ++start[std::size_t(v) + 1];
  for (std::size_t v = 0; v < nv; ++v) start[v + 1] += start[v];
  tri.resize(std::size_t(start[nv]));
  for (std::size_t m = 0; m < mesh.F.size(); ++m) {
    const TFRec& f = mesh.F[m];
    if (!f.isUse) continue;
    for (auto v : f.vp) tri[std::size_t(start[std::size_t(v)]++)] = std::int32_t(m);
  }
  for (std::size_t v = nv; v > 0; --v) start[v] = start[v - 1];
  start[0] = 0;

  // Each corner sums the face normals of the triangles round its vertex that lie within
  // the crease angle of its own triangle. At 180 degrees everything counts: the cosine
  // of opposite normals can round to just below -1.
  const double cosA = std::cos(hardAngle * std::numbers::pi / 180);
  const bool all = hardAngle >= 180;
  // The lengths of the face normals, once per triangle instead of once per pair of
  // triangles round a vertex; the cosine below is Dbl3DCos with them.
  auto& length = work.faceLength;
  length.resize(mesh.F.size());
  if (!all)
    for (std::size_t m = 0; m < mesh.F.size(); ++m)
      if (mesh.F[m].isUse) length[m] = Dbl3DLength(mesh.F[m].n);
  const auto similar = [&](std::int32_t m, std::int32_t a) {
    const double d = length[std::size_t(m)] * length[std::size_t(a)];
    if (d == 0) return 1 >= cosA;
    const TDbl3D& x = mesh.F[std::size_t(m)].n;
    const TDbl3D& y = mesh.F[std::size_t(a)].n;
    return (x[0] * y[0] + x[1] * y[1] + x[2] * y[2]) / d >= cosA;
  };
  mesh.N.clear();
  mesh.N.reserve(3 * used);
  // Which triangles round the vertex count for a corner, and for the corner before: on a
  // smooth surface every corner counts them all, and a corner that counts the same ones,
  // summed in the same order, takes the normal already made.
  std::size_t degree = 0;
  for (std::size_t v = 0; v < nv; ++v)
    degree = std::max(degree, std::size_t(start[v + 1] - start[v]));
  // Row i: which triangles round the vertex count for the corner in triangle i. The test
  // is symmetric (the same products, summed in the same order), so each pair is tested once.
  std::vector<unsigned char> counted(degree * degree);
  for (std::size_t v = 0; v < nv; ++v) {
    TVRec& vert = mesh.V[v];
    const std::int32_t* first = tri.data() + start[v];
    const std::int32_t* last = tri.data() + start[v + 1];
    if (!vert.isUse) continue;
    if (first == last) {
      vert.isUse = false;
      continue;
    }
    const std::size_t n = std::size_t(last - first);
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char* row = counted.data() + i * n;
      row[i] = 1;
      for (std::size_t k = i + 1; k < n; ++k)
        row[k] = counted[k * n + i] = all || similar(first[i], first[k]);
    }
    TDbl3D normal{};
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* row = counted.data() + i * n;
      if (i == 0 || std::memcmp(row, row - n, n) != 0) {
        TDbl3D sum{0, 0, 0};
        for (std::size_t k = 0; k < n; ++k)
          if (row[k]) Dbl3DAddTo(sum, mesh.F[std::size_t(first[k])].n);
        normal = Dbl3DNormalize(sum);
      }
      TFRec& fm = mesh.F[std::size_t(first[i])];
      const int corner = fm.vp[0] == std::int32_t(v) ? 0 : (fm.vp[1] == std::int32_t(v) ? 1 : 2);
      fm.np[std::size_t(corner)] = std::int32_t(mesh.N.size());
      mesh.N.push_back(TNRec{true, 0, normal});
    }
  }

  // Texture coordinates that no triangle uses.
  auto& mark = work.remap;
  mark.assign(mesh.T.size(), 0);
  for (const TFRec& f : mesh.F)
    if (f.isUse)
      for (auto t : f.tp) mark[std::size_t(t)] = 1;
  for (std::size_t t = 0; t < mesh.T.size(); ++t)
    if (!mark[t]) mesh.T[t].isUse = false;
}

}  // namespace turnel
