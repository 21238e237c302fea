"""Writes DUET payloads with Python's json, one per line, in the key order
the records list them: a terminal result, a presence sample and a terminal
acknowledgement. With an argument, reads the JSON given there instead and
prints the fields it checks."""
import json
import sys


def stats(base):
    keys = ["score", "damage_dealt", "enemies_defeated", "towers_built", "currency_spent", "ability_uses",
            "reprises_used", "handoffs", "handoff_setups", "handoff_finishes", "unison_contributions"]
    return {k: base + i for i, k in enumerate(keys)}


def dump(record):
    return json.dumps(record, separators=(",", ":"), ensure_ascii=False)


if len(sys.argv) > 1:
    r = json.loads(sys.argv[1])
    print(r["session_id"], r["operation"], r["victory"], [s["command_suite"] for s in r["seats"]],
          r["seats"][1]["stats"]["unison_contributions"], r.get("story_flags", []))
    sys.exit(0)

terminal = {
    "session_id": "duet:session/1", "result_nonce": "nonce-1.a", "operation": 1, "encounter_serial": 12,
    "encounter_seed": -4, "difficulty": 3, "victory": True, "completed_phases": 3, "terminal_tick": 9000,
    "duration_millis": 60000, "medals": 5,
    "seats": [{"command_suite": "overture", "xp_delta": 1500, "crystal_delta": 5, "stats": stats(1)},
              {"command_suite": "adagio", "xp_delta": 1200, "crystal_delta": 7, "stats": stats(100)}],
    "story_flags": ["act1_clear"],
}
presence = {"encounter_serial": 12, "sequence": 40, "cursor_active": True, "cursor_x": 500.5, "cursor_y": 70.25,
            "tower_def": "pulse", "selected_tower": 3}
ack = {"session_id": "duet:session/1", "result_nonce": "nonce-1.a"}
for r in (terminal, presence, ack):
    print(dump(r))
