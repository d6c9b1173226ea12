// CarWorld: what the car, the terrain stream, the police cars and the gravity zones need of
// the scene they are in. The run, the race and the garage each implement it (as a second base
// of their scene), so every part can also be driven in a bare test scene.
#pragma once

class CarObject;
class ObjectFlock;
namespace eng {
class Node;
}

class CarWorld {
public:
    virtual ~CarWorld() = default;

    // The player's car (police chase it, gravity zones sound for it); null before it exists.
    virtual CarObject* getPlayerCar() = 0;
    // True once the run has ended with the car's crash: police cars stand still.
    virtual bool getisDead() const { return false; }
    // Chasing police cars; the run keeps them in its police list.
    virtual void addPoliceCar(ObjectFlock* police) { (void)police; }
    virtual void removePoliceCar(ObjectFlock* police) { (void)police; }
    // The run's counters.
    virtual void addScaredBird() {}
    virtual void addMagnetPull() {}

    // The CarWorld of the level scene that node is in, or null.
    static CarWorld* of(eng::Node* node);
};
