// Whether the bar has come to rest: with the player standing idle, nothing in it can change any more, so running
// more time through it would earn nothing.
#pragma once

// At rest when all of these hold:
//  - no guest can come in: the guide does not spawn guests yet (UnlockChair not finished), or no wine seat and no
//    dance seat is free (a seat whose box is full stays closed until someone empties it);
//  - every guest inside waits on someone: seated for its wine while no waiter is hired, or waiting for a seat
//    while none is free (walking, drinking, dancing and paying guests are under way);
//  - the idle player cannot serve: its tray is empty, or no waiting guest sits within its reach;
//  - no gold piece is on its way to the purse.
// Cashiers and the player's own gold scan take gold only as it lands, which needs a paying guest, so once the
// above hold they take nothing more. It reads a few lists: cheap enough to ask every simulated second.
class BarRest {
public:
    static bool IsAtRest();
};
