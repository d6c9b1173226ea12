"""Level-file writer: node trees for scenes (".lhplist") and pieces (".lhasset.plist").

Nodes are built with positions in their parent's own space (points, y up, origin at the
parent's bottom-left; for an asset or a sized node the origin is its anchor point when the
parent has no size). They are written in the editor's unit coordinates when serialised.
"""
from . import util
from .util import pt, size as sz, color, uid

DESIGN_W, DESIGN_H = 750.0, 1334.0
ROOT_TYPES = ("LHGameWorldNode", "LHUINode", "LHBackUINode")
JOINT_TYPES = ("LHRopeJoint", "LHRevoluteJoint", "LHDistanceJoint", "LHWeldJoint",
               "LHPrismaticJoint", "LHWheelJoint", "LHPulleyJoint", "LHGearJoint")

# frame name -> (sheet number, width, height); filled by the frame catalogue.
FRAME_SIZES = {}

# File key and node counter: uuids depend only on the file and the build order inside it.
_STATE = ["", 0]


def begin(key):
    _STATE[0] = key
    _STATE[1] = 0


class Node:
    def __init__(self, ntype, name, at=(0, 0), size=None, tags=(), anchor=(0.5, 0.5),
                 z=0, rot=0.0, scale=(1, 1), alpha=255, rgb=(1, 1, 1), **extra):
        self.ntype = ntype
        self.name = name
        self.at = at
        self.size = size
        self.tags = list(tags)
        self.anchor = anchor
        self.z = z
        self.rot = rot
        self.scale = scale
        self.alpha = alpha
        self.rgb = rgb
        self.extra = extra
        self.children = []
        _STATE[1] += 1
        self.uuid = uid(_STATE[0], _STATE[1], name)

    def add(self, child):
        self.children.append(child)
        return child

    def content_size(self):
        return self.size if self.size is not None else (0, 0)


def sprite(name, frame, at=(0, 0), tags=(), **kw):
    if frame not in FRAME_SIZES:
        raise KeyError("unknown frame %s" % frame)
    sheet, w, h = FRAME_SIZES[frame]
    if sheet == 11:
        raise ValueError("sprites of sheet 11 are never created")
    n = Node("LHSprite", name, at=at, size=(w, h), tags=tags, **kw)
    n.extra.setdefault("imageFileName", "SpriteSheet%d.png" % sheet)
    n.extra.setdefault("relativeImagePath", "res/")
    n.extra["spriteName"] = frame
    return n


def node(name, at=(0, 0), size=(0, 0), **kw):
    return Node("LHNode", name, at=at, size=size, **kw)


def fixture(name="", shape_id=0, density=1.0, friction=0.2, restitution=0.0, sensor=False,
            category=1, mask=65535):
    return {"name": name, "shapeID": shape_id, "density": float(density),
            "friction": float(friction), "restitution": float(restitution),
            "sensor": bool(sensor), "category": category, "mask": mask}


def physics(shape, btype, fix=None, **body):
    d = {"shape": shape, "type": btype, "genericFixture": fix or fixture(),
         "fixedRotation": False, "gravityScale": 0.0, "allowSleep": True, "bullet": False,
         "angularDamping": 0.0, "linearDamping": 0.0, "angularVelocity": 0.0,
         "linearVelocity": "{0, 0}"}
    d.update(body)
    return d


def unit_pos(at, parent_root, parent_size):
    x, y = at
    if parent_root:
        return pt(x / DESIGN_W, (DESIGN_H - y) / DESIGN_H)
    pw, ph = parent_size
    return pt((x - pw * 0.5) / DESIGN_W, (ph * 0.5 - y) / DESIGN_H)


class Writer:
    """Serialises one level file."""

    def node_dict(self, n, parent_root, parent_size):
        d = {
            "nodeType": n.ntype,
            "name": n.name,
            "uuid": n.uuid,
            "tags": list(n.tags),
            "alpha": float(n.alpha),
            "colorOverlay": color(*n.rgb),
            "rotation": float(n.rot),
            "zOrder": int(n.z),
            "scale": pt(*n.scale),
            "anchor": pt(n.anchor[0], 1.0 - n.anchor[1]),
        }
        if n.size is not None:
            d["size"] = sz(*n.size)
        pos = unit_pos(n.at, parent_root, parent_size)
        d["generalPosition"] = pos
        d["devicePositions"] = {"750x1334": pos}
        for k, v in n.extra.items():
            d[k] = v.uuid if isinstance(v, Node) else v
        if n.children:
            me_root = n.ntype in ROOT_TYPES
            d["children"] = [self.node_dict(c, me_root, n.content_size()) for c in n.children]
        return d


def _scene_root(name, key):
    return {"name": name, "uuid": uid(key, "root"), "tags": [],
            "alpha": 255.0, "colorOverlay": color(1, 1, 1), "rotation": 0.0, "zOrder": 0,
            "scale": pt(1, 1), "anchor": pt(0.5, 0.5)}


def write_scene(out, path, roots, game_world_rect=(0, 0, 1, 1), gravity=False, boundaries=None,
                traced=None):
    """roots: top-level nodes (game world, UI, back UI...), positioned in scene space."""
    w = Writer()
    d = _scene_root(path, path)
    d.update({
        "aspect": 0,
        "designResolution": sz(DESIGN_W, DESIGN_H),
        "devices": [{"size": sz(DESIGN_W, DESIGN_H), "suffix": "hd", "ratio": 1.0}],
        "gameWorld": {"general": util.rect(*game_world_rect)},
        "useGlobalGravity": bool(gravity),
        "globalGravityDirection": pt(0, 1),
        "globalGravityForce": 0.0,
        "children": [w.node_dict(r, True, (0, 0)) for r in roots],
        "tracedFixtures": traced or {},
    })
    if boundaries:
        d["physicsBoundaries"] = {"750x1334": util.rect(*boundaries)}
    util.write_plist("%s/%s" % (out, path), d)


def write_asset(out, name, children, traced=None):
    """The file "res/<name>.lhasset.plist": children positioned around the asset's origin."""
    w = Writer()
    d = {"children": [w.node_dict(c, False, (0, 0)) for c in children],
         "tracedFixtures": traced or {}}
    util.write_plist("%s/res/%s.lhasset.plist" % (out, name), d)
