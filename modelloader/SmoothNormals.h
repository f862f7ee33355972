#pragma once
// Normals for a mesh that comes without its own: Newell face normals summed per point of the surface
// (area-weighted), made unit length.
//
// Supports: triangles and polygons of any size, also not quite planar ones; meshes whose points are split
// into several vertices (they are welded by position first, see VertexWeld.h); a large mesh welds and sums
// on two threads side by side (platform/SideBySide.h).
// Does not: split normals at sharp edges (every point gets one normal), use an angle or a crease
// threshold, or transform anything (the normals are in the mesh's own space).

#include <assimp/mesh.h>

#include <vector>

// Whether the flattening stores normals for the mesh: its own, or smooth ones made here for a mesh with
// triangles or polygons (a mesh of only points and lines has no surface to take them from).
bool meshGetsNormals(const aiMesh* mesh);

// Adds every triangle's and polygon's normal to the sums of its corners' vertices (sums start at zero, one
// per vertex of the mesh). A face's normal comes from Newell's formula, which gives twice its area as length
// and suits polygons that are not quite planar; points and lines add nothing.
void addFaceNormals(const aiMesh* mesh, aiVector3D* sums);

// Smooth vertex normals of a mesh without its own, one per vertex: at every point of the surface, the sum
// of the normals of the faces (triangles and polygons) around it weighted by their area, made unit length.
// Corners of points and lines get the normal of the surface at their position, or a zero vector where there
// is none.
std::vector<aiVector3D> smoothVertexNormals(const aiMesh* mesh);
