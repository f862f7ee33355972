#!/usr/bin/env python3
"""Writes the small example models that Models/ModelLoaderDescriptor.tsr loads (committed files).

Run from the repository root:  python3 tools/modelgen/make_descriptor_examples.py
All three share one coordinate frame, so together they make one scene:
  Models/descriptor/ball.obj    truncated icosahedron: 12 pentagons and 20 hexagons, flat normals
  Models/descriptor/ring.ply    tilted torus of quads with a colour per vertex (ASCII PLY)
  Models/descriptor/plinth.stl  octagonal plinth of triangles (ASCII STL)
"""

import colorsys
import itertools
import math
import os

OUT = os.path.join("Models", "descriptor")
PHI = (1 + 5 ** 0.5) / 2


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def normalize(a):
    length = math.sqrt(dot(a, a))
    return tuple(x / length for x in a)


def truncated_icosahedron(radius):
    """Vertices and faces (counter-clockwise seen from outside) of a truncated icosahedron."""
    base = [(0, 1, 3 * PHI), (1, 2 + PHI, 2 * PHI), (PHI, 2, PHI ** 3)]
    points = set()
    for p in base:
        for signs in itertools.product((1, -1), repeat=3):
            q = tuple(c * s for c, s in zip(p, signs))
            for shift in range(3):  # even (cyclic) permutations
                points.add(tuple(round(q[(i + shift) % 3], 9) for i in range(3)))
    vertices = sorted(points)
    scale = radius / math.sqrt(dot(vertices[0], vertices[0]))
    vertices = [tuple(c * scale for c in v) for v in vertices]
    # Faces are the planes that have every vertex on one side; collect the vertices on each.
    faces = set()
    for a, b, c in itertools.combinations(range(len(vertices)), 3):
        n = cross(sub(vertices[b], vertices[a]), sub(vertices[c], vertices[a]))
        if dot(n, n) < 1e-9:
            continue
        n = normalize(n)
        d = dot(n, vertices[a])
        if d < 0:
            n, d = tuple(-x for x in n), -d
        sides = [dot(n, v) - d for v in vertices]
        if max(sides) > 1e-6:
            continue
        faces.add(tuple(sorted(i for i, s in enumerate(sides) if abs(s) < 1e-6)))
    ordered = []
    for face in sorted(faces):
        centre = tuple(sum(vertices[i][k] for i in face) / len(face) for k in range(3))
        normal = normalize(centre)
        u = normalize(sub(vertices[face[0]], centre))
        w = cross(normal, u)
        ring = sorted(face, key=lambda i: math.atan2(dot(sub(vertices[i], centre), w),
                                                     dot(sub(vertices[i], centre), u)))
        ordered.append((ring, normal))
    return vertices, ordered


def write_ball():
    vertices, faces = truncated_icosahedron(1.0)
    lines = ["# Truncated icosahedron: 12 pentagons and 20 hexagons, one normal per face.",
             "# Written by tools/modelgen/make_descriptor_examples.py"]
    lines += ["v %.6f %.6f %.6f" % v for v in vertices]
    lines += ["vn %.6f %.6f %.6f" % n for _, n in faces]
    lines.append("g ball")
    for index, (ring, _) in enumerate(faces):
        lines.append("f " + " ".join("%d//%d" % (i + 1, index + 1) for i in ring))
    with open(os.path.join(OUT, "ball.obj"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return len(faces)


def write_ring():
    major, minor, around, across = 2.1, 0.3, 48, 12
    tilt = math.radians(20)
    vertices = []
    for i in range(around):
        a = 2 * math.pi * i / around
        for j in range(across):
            b = 2 * math.pi * j / across
            x = (major + minor * math.cos(b)) * math.cos(a)
            z = (major + minor * math.cos(b)) * math.sin(a)
            y = minor * math.sin(b)
            # Tilt about the x axis.
            y, z = y * math.cos(tilt) - z * math.sin(tilt), y * math.sin(tilt) + z * math.cos(tilt)
            r, g, bl = colorsys.hsv_to_rgb(i / around, 0.85, 0.65 + 0.35 * (0.5 + 0.5 * math.sin(b)))
            vertices.append((x, y, z, round(r * 255), round(g * 255), round(bl * 255)))
    faces = []
    for i in range(around):
        for j in range(across):
            a, b = i, (i + 1) % around
            c, d = j, (j + 1) % across
            faces.append((a * across + c, a * across + d, b * across + d, b * across + c))
    header = ["ply", "format ascii 1.0",
              "comment Tilted torus of quads with a colour per vertex",
              "comment Written by tools/modelgen/make_descriptor_examples.py",
              "element vertex %d" % len(vertices),
              "property float x", "property float y", "property float z",
              "property uchar red", "property uchar green", "property uchar blue",
              "element face %d" % len(faces),
              "property list uchar int vertex_indices", "end_header"]
    body = ["%.5f %.5f %.5f %d %d %d" % v for v in vertices]
    body += ["4 %d %d %d %d" % f for f in faces]
    with open(os.path.join(OUT, "ring.ply"), "w", newline="\n") as f:
        f.write("\n".join(header + body) + "\n")
    return len(faces)


def write_plinth():
    sides, top, bottom = 8, -1.45, -2.3
    rings = [(1.15, top), (1.35, top - 0.2), (1.35, bottom + 0.2), (1.55, bottom)]
    points = []
    for radius, y in rings:
        points.append([(radius * math.cos(2 * math.pi * (k + 0.5) / sides), y,
                        radius * math.sin(2 * math.pi * (k + 0.5) / sides)) for k in range(sides)])
    triangles = []
    for upper, lower in zip(points, points[1:]):
        for k in range(sides):
            a, b = upper[k], upper[(k + 1) % sides]
            c, d = lower[k], lower[(k + 1) % sides]
            triangles += [(a, b, d), (a, d, c)]
    centre_top, centre_bottom = (0.0, top, 0.0), (0.0, bottom, 0.0)
    for k in range(sides):
        triangles.append((centre_top, points[0][(k + 1) % sides], points[0][k]))
        triangles.append((centre_bottom, points[-1][k], points[-1][(k + 1) % sides]))
    lines = ["solid plinth"]
    for t in triangles:
        n = normalize(cross(sub(t[1], t[0]), sub(t[2], t[0])))
        lines.append("  facet normal %.6f %.6f %.6f" % n)
        lines.append("    outer loop")
        lines += ["      vertex %.6f %.6f %.6f" % p for p in t]
        lines.append("    endloop")
        lines.append("  endfacet")
    lines.append("endsolid plinth")
    with open(os.path.join(OUT, "plinth.stl"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return len(triangles)


def main():
    os.makedirs(OUT, exist_ok=True)
    print("ball.obj: %d faces" % write_ball())
    print("ring.ply: %d quads" % write_ring())
    print("plinth.stl: %d triangles" % write_plinth())


if __name__ == "__main__":
    main()
