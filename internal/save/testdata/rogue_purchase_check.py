"""Checks a saved profile after one meta-upgrade purchase: the price comes from
our own half-away-from-zero rounding, not from the game's."""
import decimal
import json
import sys

path, upgrade, base, growth, level, before = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]), int(sys.argv[6])
exact = decimal.Decimal(base) * decimal.Decimal(growth) ** level
price = int(exact.quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP))
with open(path) as f:
    profile = json.load(f)
assert profile["rogue_upgrades"][upgrade] == level + 1, profile.get("rogue_upgrades")
assert profile["rogue_data_shards"] == before - price, (profile["rogue_data_shards"], before, price)
print(price)
