{
    let nested = [1, [2.5, [true, null, undefined, "text", 12345678901234567890n]]];
    let echo = reflection.createFunction(x => x);
    console.log(reflection.call(echo, nested));
    nested.push(nested);
    try { reflection.call(echo, nested); } catch (e) { console.error(e); }
    console.log(reflection.call(echo, [new ArrayBuffer(8), { a: 1 }, Symbol("s")]));
    const later = async function () { await null; throw new Error("rejected"); }
    later();
    Promise.resolve(new Vec3(1, 2, 3)).then(v => console.warn(v.x));
    try { thread.create(function* () { yield thread.wait(10); }); } catch (e) { console.log(e.message); }
    console.assert(false, "assertion text");
}
