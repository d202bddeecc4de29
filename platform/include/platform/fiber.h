#pragma once
// Fibers (ConvertThreadToFiber, CreateFiber, SwitchToFiber, DeleteFiber)
// come with the game's cooperative processes, on Boost.Context.
