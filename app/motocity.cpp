// The game's executable. Until the game has scenes it runs an empty frame loop for a few seconds.
#include <chrono>
#include <cstdio>
#include <thread>

int main(int, char**) {
    std::printf("motocity: no scenes yet; running an empty frame loop for 3 s\n");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(33));
    return 0;
}
