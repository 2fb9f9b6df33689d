{
    let a = new Vec3(1, 2, 3);
    let b = new Vec3(-4.5, 0, 2e9);
    a.x += b.z;
    console.log(a.length + " " + a.squaredLength);
    let c = a.crossProduct(b).midPoint([1, 2, 3]);
    c.normalise();
    console.log(String(a.distance(b)) + c.dotProduct(a) + a.interpolate(b, 0.5));
    let v = new Vec2(3, 4);
    v.addPolar(1, 0.5);
    try { Vec3.prototype.normalise.call({}); } catch (e) { console.log(e.message); }
    try { a.x = "text"; } catch (e) { console.log(e.message); }
    class Position extends Vec3 { constructor() { super(7, 8, 9); this.tag = 1; } }
    let p = new Position();
    console.log(p instanceof Vec3, p.x, Object.keys(p));
}
