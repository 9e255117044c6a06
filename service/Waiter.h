// A waiter: a worker that takes wine orders from the order book, fetches the bottles and delivers them.
#pragma once

#include <memory>

#include "service/Worker.h"

class OrderInfo;

// The order book's side of a waiter. The waiter's own order bookkeeping and its AI implement these two
// operations; tests derive their own waiters.
class Waiter : public Worker {
public:
    // May the waiter take an order now: hired, holding fewer orders than its capacity, not out delivering.
    virtual bool IsAcceptableOrder() = 0;
    // Takes an order. The order is shared with the book: the book drops it when the guest got its wine, and the
    // waiter learns that through WineSystem::IsWineOrderCompleted while still holding it.
    virtual void GotWineOrder(std::shared_ptr<OrderInfo> orderInfo) = 0;
};
