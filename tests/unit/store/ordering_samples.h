#pragma once
// Records for the ordering checks, made in their own file so the checks can be built with the
// standard library's debug mode without sharing any standard container with the store.
struct OrderingWorld;

OrderingWorld* orderingWorldCreate();  // a fresh root with transports and channels stored
void orderingWorldDestroy(OrderingWorld* world);
// kind 0: channels, 1: transports (References, as lists hold them).
int orderingSampleCount(OrderingWorld* world, int kind);
void* orderingSample(OrderingWorld* world, int kind, int index);
