#!/usr/bin/env python3
"""Reads the co-op ledger the save manager writes with Python's json, edits it
by hand the way a player might, and checks the manager loads it repaired and
writes it back repaired."""
import json
import os
import subprocess
import sys
import tempfile


def run(binary, folder, phase):
    env = dict(os.environ, HW_COOP_PEER_DIR=folder, HW_COOP_PEER_PHASE=phase)
    out = subprocess.run([binary, "--gtest_filter=CoopLedgerPeer.*"], env=env,
                         capture_output=True, text=True, timeout=120)
    if out.returncode != 0 or "[  PASSED  ] 1 test" not in out.stdout:
        sys.exit("phase %s failed:\n%s%s" % (phase, out.stdout, out.stderr))


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        run(binary, folder, "write")
        path = os.path.join(folder, "profile_1.json")
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        camp = doc["coop_campaign"]
        assert camp["next_story_operation"] == 2, camp
        assert camp["operations"]["1"] == {"in_order_clear": True, "difficulty_medals": {"2": 3}}, camp
        assert "4" not in camp["operations"], camp  # an anomaly records no clear
        assert camp["story_flags"] == {"act_one/opened": True}, camp
        assert camp["anomaly_claims"] == [{"schedule_version": 7, "week_id": "2026-W51", "tier_mask": 3}], camp
        assert doc["coop_commands"]["adagio"] == {"current_cycle_xp": 36700}, doc["coop_commands"]
        assert doc["coop_relay_unlocked"] is True and doc["coop_relay_xp"] == 300, doc
        assert doc["applied_coop_results"] == [
            {"session_id": "lan-session-1", "result_nonce": "n1"},
            {"session_id": "lan-session-1", "result_nonce": "n2"}], doc["applied_coop_results"]

        camp["operations"]["3"] = {"in_order_clear": True}
        camp["operations"]["99"] = {"in_order_clear": True}
        camp["story_flags"]["bad flag"] = True
        doc["coop_relay_xp"] = 75000
        doc["coop_commands"]["adagio"]["current_cycle_xp"] = 99999
        doc["coop_commands"]["nocturne"] = {"current_cycle_xp": 5}
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=2)

        run(binary, folder, "load")
        with open(path, encoding="utf-8") as f:
            back = json.load(f)
        ops = back["coop_campaign"]["operations"]
        assert ops["3"] == {"assisted_clear": True}, ops
        assert "99" not in ops, ops
        assert back["coop_campaign"]["story_flags"] == {"act_one/opened": True}
        assert back["coop_relay_xp"] == 60000
        assert "nocturne" not in back["coop_commands"], back["coop_commands"]
        assert back["coop_commands"]["adagio"] == {"current_cycle_xp": 36700}
    print("ok")


if __name__ == "__main__":
    main()
