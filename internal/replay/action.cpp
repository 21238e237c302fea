/*
 * Turns a live player command into its replay record: type and tick are always set, then a switch
 * on the type copies the fields stored for it. Fields left alone keep their zero or empty
 * defaults.
 */
#include "internal/replay/action.hpp"

namespace hw::replay {

ActionRecord ActionToRecord(uint32_t tick, const Action& a) {
    ActionRecord r;
    r.Type = a.Type;
    r.Tick = tick;
    switch (a.Type) {
        case ActionPlace:
            r.TowerDefID = a.TowerDefID;
            r.PosX = a.PosX, r.PosY = a.PosY;
            break;
        case ActionSell: case ActionCycleMode: case ActionUltimate: case ActionUndo:
            r.TowerID = a.TowerID;
            break;
        // A list of towers wins over the single id; with neither, since id 0 means none, TowerIDs
        // stays empty.
        case ActionUpgrade:
            if (!a.TowerIDs.empty()) {
                r.TowerIDs = a.TowerIDs;
            } else if (a.TowerID != 0) {
                r.TowerIDs = {a.TowerID};
            }
            break;
        case ActionSpeed:
        case ActionEscalationPick:
        case ActionEscalationPurge:
        case ActionCrescendoAnswer:
        case ActionAutoSend: r.SpeedIndex = a.SpeedIndex; break;
        case ActionARIAHotkey: r.ARIASlot = a.ARIASlot; break;
        case ActionARIATarget:
            r.ARIASlot = a.ARIASlot;
            // A click without a target point keeps the command's own position.
            if (a.TargetPosX != 0 || a.TargetPosY != 0) {
                // One nonzero coordinate is enough: target (0, 5) is stored as PosX 0, PosY 5.
                r.PosX = a.TargetPosX, r.PosY = a.TargetPosY;
            } else {
                r.PosX = a.PosX, r.PosY = a.PosY;
            }
            break;
        case ActionTargeting:
            r.TowerID = a.TowerID;
            r.TargetMode = int64_t(a.TargetingMode);
            r.TargetFilter = a.TargetingFilter;
            break;
        // The aim point goes into PosX and PosY, as the record has no target fields.
        case ActionSentinelAim:
            r.TowerID = a.TowerID;
            r.PosX = a.TargetPosX, r.PosY = a.TargetPosY;
            break;
        default: break;
    }
    return r;
}

}  // namespace hw::replay
