/*
 * Translates encounter commands to replay actions and replay records back to commands. The two
 * directions meet through the replay's own conversion from Action to ActionRecord, so a field
 * written here may be read back under another name. The pairing is not complete: co-op controls
 * become actions but have no command on the way back, and the seat is written but not restored. A
 * kind that playback must reproduce needs a case in both switches, with the same fields carried in
 * each.
 */
#include "internal/scenes/gameplay/commands/wire.hpp"

namespace hw::gameplay {

// Cases that need no tower return at once; those that break share the tower id assignment at the
// end. The switch has no default, so a new kind without a case would fall through to that
// assignment with its Type never set.
std::optional<replay::Action> actionOf(const encounterCommand& c) {
    replay::Action a{};
    a.PlayerID = c.seat;
    switch (c.kind) {
        case commandKind::place:
            a.Type = replay::ActionPlace;
            a.TowerDefID = c.towerType;
            a.PosX = c.x, a.PosY = c.y;
            return a;
        case commandKind::sell: a.Type = replay::ActionSell; break;
        case commandKind::upgrade: a.Type = replay::ActionUpgrade; break;
        case commandKind::cycleMode: a.Type = replay::ActionCycleMode; break;
        case commandKind::ultimate: a.Type = replay::ActionUltimate; break;
        case commandKind::undo: a.Type = replay::ActionUndo; break;
        case commandKind::sendWave: a.Type = replay::ActionSendWave; break;
        case commandKind::speed:
            // Index, value and proposal all go out, but commandOf restores the index alone, so a
            // replayed speed command has the default value and proposal.
            a.Type = replay::ActionSpeed;
            a.SpeedIndex = c.index;
            a.SpeedValue = c.value;
            a.ProposalID = c.proposal;
            return a;
        case commandKind::ariaSlot:
            a.Type = replay::ActionARIAHotkey;
            a.ARIASlot = c.index;
            return a;
        case commandKind::ariaTarget:
            a.Type = replay::ActionARIATarget;
            a.ARIASlot = c.index;
            a.TargetPosX = c.x, a.TargetPosY = c.y;
            return a;
        // The introduction's answer is recorded as a request, which playback turns back into the answer.
        case commandKind::reprise:
        case commandKind::repriseAnswer: a.Type = replay::ActionReprise; return a;
        case commandKind::pause: a.Type = replay::ActionPause; return a;
        case commandKind::resume: a.Type = replay::ActionResume; return a;
        case commandKind::targetMode:
            a.Type = replay::ActionTargeting;
            // The command keeps the mode as a plain number, cast here and read back as a number.
            // For tower 7 with index 3 and filter 2, the action holds mode 3, filter 2 and, after
            // the break, TowerID 7.
            a.TargetingMode = data::TargetMode(c.index);
            a.TargetingFilter = c.filter;
            break;
        case commandKind::simSpeed:
            a.Type = replay::ActionSimSpeed;
            a.SpeedValue = c.value;
            return a;
        case commandKind::sentinelAim:
            a.Type = replay::ActionSentinelAim;
            a.TargetPosX = c.x, a.TargetPosY = c.y;
            break;
        case commandKind::escalationPick:
        case commandKind::escalationPurge:
        case commandKind::crescendoAnswer:
            // The last arm catches whatever is not a pick or a purge, so another label added to
            // this group needs its own arm or it would go out as a crescendo answer.
            a.Type = c.kind == commandKind::escalationPick    ? replay::ActionEscalationPick
                     : c.kind == commandKind::escalationPurge ? replay::ActionEscalationPurge
                                                              : replay::ActionCrescendoAnswer;
            // SpeedIndex doubles as the general integer field: a pick with index 2 travels as
            // SpeedIndex 2, and Type alone tells it from a speed change.
            a.SpeedIndex = c.index;
            return a;
        case commandKind::autoSend:
            a.Type = replay::ActionAutoSend;
            a.SpeedIndex = c.index;
            return a;
        case commandKind::coopUnison:
            a.Type = replay::ActionUnison;
            a.ProposalID = c.proposal;
            return a;
        case commandKind::coopPing:
            a.Type = replay::ActionPing;
            a.SpeedIndex = c.index;
            a.TargetPosX = c.x, a.TargetPosY = c.y;  // the pinged point travels as the target
            return a;
        case commandKind::coopTransfer:
            a.Type = replay::ActionCurrencyTransfer;
            a.SpeedIndex = c.index;
            a.ProposalID = c.proposal;
            return a;
        case commandKind::coopVote:
            a.Type = replay::ActionPostgameVote;
            a.SpeedIndex = c.index;
            a.ProposalID = c.proposal;
            return a;
        case commandKind::coopRoute:
            // For a route control the index is itself the action type's number, so whoever builds
            // the command must put a valid ActionType there.
            a.Type = replay::ActionType(c.index);
            a.RouteGate = c.route.gate;
            a.RouteChoice = c.route.choice;
            a.RouteRevision = c.route.revision;
            a.RouteEncounter = c.route.encounter;
            return a;
        case commandKind::coopBriefing: a.Type = replay::ActionFinishBriefing; return a;
        // The director keeps its own record of these.
        case commandKind::rush:
        case commandKind::fermata: return std::nullopt;
        // The speed the shell sets is the tick start's to record.
        case commandKind::speedSet:
        case commandKind::pauseSet: return std::nullopt;
    }
    // sendWave also arrives here, so its action carries the command's tower id, 0 unless the
    // caller set one.
    a.TowerID = c.tower;
    return a;
}

namespace wire {

// Turns one record into at most one command, starting from a default command so that fields the
// record's type does not use keep their defaults.
std::optional<encounterCommand> commandOf(const replay::ActionRecord& r) {
    encounterCommand c;
    switch (r.Type) {
        case replay::ActionPlace:
            c.kind = commandKind::place;
            c.towerType = r.TowerDefID;
            c.x = r.PosX, c.y = r.PosY;
            return c;
        case replay::ActionSell: return towerCommand(commandKind::sell, r.TowerID);
        // Reads the single TowerID and ignores TowerIDs. commandsOf handles upgrade records itself
        // before calling here, because a group needs one command per tower.
        case replay::ActionUpgrade: return towerCommand(commandKind::upgrade, r.TowerID);
        case replay::ActionCycleMode: return towerCommand(commandKind::cycleMode, r.TowerID);
        case replay::ActionUltimate: return towerCommand(commandKind::ultimate, r.TowerID);
        case replay::ActionUndo: return towerCommand(commandKind::undo, r.TowerID);
        case replay::ActionSendWave: c.kind = commandKind::sendWave; return c;
        case replay::ActionSpeed: return indexCommand(commandKind::speed, r.SpeedIndex);
        case replay::ActionARIAHotkey: return indexCommand(commandKind::ariaSlot, r.ARIASlot);
        case replay::ActionARIATarget:
            // The assignment replaces the whole command, so the point has to be set after it.
            // actionOf wrote that point as TargetPosX and TargetPosY; the record holds it in PosX
            // and PosY.
            c = indexCommand(commandKind::ariaTarget, r.ARIASlot);
            c.x = r.PosX, c.y = r.PosY;
            return c;
        case replay::ActionReprise: c.kind = commandKind::reprise; return c;
        case replay::ActionPause: c.kind = commandKind::pause; return c;
        case replay::ActionResume: c.kind = commandKind::resume; return c;
        case replay::ActionTargeting:
            c = towerCommand(commandKind::targetMode, r.TowerID);
            c.index = r.TargetMode;
            c.filter = r.TargetFilter;
            return c;
        case replay::ActionSimSpeed:
            c.kind = commandKind::simSpeed;
            c.value = r.SpeedValue;
            return c;
        case replay::ActionSentinelAim:
            c = towerCommand(commandKind::sentinelAim, r.TowerID);
            c.x = r.PosX, c.y = r.PosY;
            return c;
        case replay::ActionEscalationPick: return indexCommand(commandKind::escalationPick, r.SpeedIndex);
        case replay::ActionEscalationPurge: return indexCommand(commandKind::escalationPurge, r.SpeedIndex);
        case replay::ActionCrescendoAnswer: return indexCommand(commandKind::crescendoAnswer, r.SpeedIndex);
        case replay::ActionAutoSend: return indexCommand(commandKind::autoSend, r.SpeedIndex);
        // Types without a case, such as a lives sync or the co-op controls, give no command, and
        // commandsOf then emits nothing.
        default: return std::nullopt;
    }
}

}  // namespace wire

}  // namespace hw::gameplay
