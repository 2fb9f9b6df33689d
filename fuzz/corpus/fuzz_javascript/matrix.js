{
    let m = new Matrix4x4();
    m.setIdentity();
    m.setTranslate(new Vec3(1, 2, 3));
    m.setRotateX(Math.PI / 3);
    let n = new Matrix4x4();
    n.setScale([2, 2, 2]);
    m.setMultiply(m, n);
    let t = m.transformCoordinate(new Vec3(1, 1, 1));
    m.setInverse(n);
    console.log(t.x + " " + m.getVector3(0).y + " " + m.multiply(n));
    m.setElement(5, NaN);
    console.log(m.getElement(15));
    try { m.getElement(16); } catch (e) { console.log(e.message); }
}
