// The machine the program runs on, and random numbers from the operating
// system's random source.
//
// Guarantees:
//  1. machineName() is the host name as the operating system reports it
//     (Windows-1252 program text); "" when it cannot be read.
//  2. RANDOM(low, high) gives every whole number of the closed range with
//     the same chance (rejection sampling, no modulo bias), drawn from the
//     kernel's random source (getrandom); the bounds may come in either
//     order. randomBytes fills a buffer from the same source. Neither can be
//     seeded or predicted: they serve numbers that must not repeat between
//     stations and secrets such as one-time tokens.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

std::string machineName();
long RANDOM(long low, long high);
void randomBytes(void* buffer, std::size_t size);

}  // namespace platform
