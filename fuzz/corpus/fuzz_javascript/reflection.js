{
    let f = reflection.createFunction((a, b) => a + b);
    console.log(reflection.call(f, 1, 2));
    let copy = f;
    try { copy = reflection.clone(f); } catch (e) { console.log(e.message); }
    try { console.log(reflection.tostring(copy) + reflection.tostring(new Vec3(1, 2, 3))); } catch (e) { console.log(e.message); }
    try { reflection.move(copy, f); } catch (e) { console.log(e.message); }
    console.log(toColour(255, 128, 0) + " " + toColour(1, 2, 3, 4));
    console.log(inPoly(new Vec2(0.5, 0.5), new Vec2(0, 0), new Vec2(1, 0), new Vec2(1, 1), new Vec2(0, 1)));
    console.log(platform.name + platform.ticks + sdl.ticks);
    collectAllGarbage();
    collectGarbage();
}
