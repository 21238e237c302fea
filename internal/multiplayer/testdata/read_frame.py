"""Reads a state frame (message 8 payload) with a reader that flatc
generates from the schema, and prints every field as JSON.

usage: read_frame.py SCHEMA.fbs FRAME.bin WORKDIR
"""
import importlib
import json
import math
import struct
import subprocess
import sys

import lz4.block

schema, frame_path, work = sys.argv[1:4]
subprocess.run(["flatc", "--python", "--no-warnings", "-o", work, schema], check=True)
sys.path.insert(0, work)
mod = lambda name: getattr(importlib.import_module("hw.multiplayer.fbsync." + name), name)
GameFrame = mod("GameFrame")

payload = open(frame_path, "rb").read()
(raw_len,) = struct.unpack_from("<I", payload, 0)
body = payload[4:]
raw = body if len(body) == raw_len else lz4.block.decompress(body, uncompressed_size=raw_len)
assert len(raw) == raw_len, (len(raw), raw_len)

frame = GameFrame.GetRootAs(raw, 0)


def num(v):
    if isinstance(v, float) and not math.isfinite(v):
        return str(v)
    return v


def fields(obj, names):
    # flatc's Python names change the case of some fields (P0Currency reads
    # as P0currency), so look each up without regard to case.
    methods = {m.lower(): m for m in dir(obj)}
    return {n: num(getattr(obj, methods[n.lower()])()) for n in names}


HEADER = ["FrameNumber", "GameState", "GameSpeedIndex", "WaveNumber", "Lives", "P0Currency", "P1Currency",
          "Score", "EarlyWaveBonus", "WaveCooldown", "Flags", "BossEntranceTimer", "CrescendoChoice",
          "CrescendoCycle", "RepriseUsesP0", "RepriseUsesP1", "RepriseCooldownP0", "RepriseCooldownP1",
          "RepriseSnapCount", "BossMaxHealth", "MusicTrack", "MusicPositionSec", "P0Score", "P1Score",
          "VersusResult", "BossEntranceDefIndex", "BossEntranceFlashTimer"]
ENEMY = ["PosX", "PosY", "MaxHealth", "MaxShield", "DefIndex", "HealthPct", "ShieldPct", "SlowPct", "PathID",
         "Flags", "BossPhase", "ResonanceStacks", "Pad0", "Pad1", "Armor", "VulnerabilityTimer",
         "VulnerabilityMult", "SlowTimer", "TeslaStunTimer", "SentinelPinnedByTowerRef", "Pad2", "SentinelPinTimer"]
PROJ = ["PosX", "PosY", "VelX", "VelY", "DefIndex", "Flags", "PrismR", "PrismG", "PrismB", "PrismA"]
TOWER = (["TowerID", "Rotation", "CooldownPct", "TargetEnemyIdx", "Flags", "CorruptionEffect", "XPLevel", "Level",
          "UltChargePct", "CorruptionDepth", "ModeWord", "TeslaChainCount", "TeslaTimerPct", "TempoPulsePct",
          "TempoBeatPct"] + [f"Tesla{a}{i}" for i in range(8) for a in "XY"] +
         [f"TempoMask{k}" for k in range(4)] +
         ["PulseChargePct", "BeamRampPct", "Pad0", "XP", "BeamChainCount", "DisruptChainTimerPct"] +
         [f"BeamChain{j}" for j in range(5)] +
         ["DisruptChainFromX", "DisruptChainFromY", "DisruptChainToX", "DisruptChainToY"])
CLOUD = ["PosX", "PosY", "Radius", "Duration"]
EVENT = ["Type", "Data", "Extra", "X", "Y", "R", "G", "B", "Pad"]

out = {"header": fields(frame, HEADER), "rawLength": raw_len}
for name, keys in [("Enemies", ENEMY), ("Projectiles", PROJ), ("Towers", TOWER), ("Clouds", CLOUD),
                   ("Events", EVENT)]:
    n = getattr(frame, name + "Length")()
    out[name] = [fields(getattr(frame, name)(j), keys) for j in range(n)]
    assert getattr(frame, name + "IsNone")() == (n == 0)
json.dump(out, sys.stdout)
