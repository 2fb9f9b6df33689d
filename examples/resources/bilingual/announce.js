// The JavaScript half calls the Lua half's export and fires the event the Lua
// half listens to. Type "score <name> <points>" at the console.
"use strict";

const addPoints = thisResource.getExport("addPoints");

addCommandHandler("score", (command, parameters) => {
	const [name, points] = parameters.split(" ");
	const total = addPoints(name, Number(points) || 0);
	triggerEvent("OnScoreChanged", null, name, total);
});

console.log(`bilingual (js): a first score of 3 gives ${addPoints("example", 3)}`);
