// The achievements in the order they are shown: [id, title, text], with the
// sections that start at an id, the reward notes that follow some unlocks,
// and the lifetime counters whose progress a locked row shows.

export const ACH = Object.freeze([
  ['varnek', 'Bronze Medal', 'Reach 2,500m (unlocks the beanies & fake moustache)'],
  ['legend', 'Silver Medal', 'Reach 10,000m (unlocks a red scarf & belt)'],
  ['peak', 'Gold Medal', 'Reach 15,000m (unlocks a blue scarf & belt)'],
  ['gold', 'Platinum Medal', 'Reach 25,000m (unlocks a black and gold scarf & belt)'],
  ['boarders', 'Sideways Society', 'Reach 35,000m (unlocks snowboards)'],
  ['space', 'Base Camp', 'Reach 50,000m (unlocks a santa hat)'],
  ['mlegend', 'Sea Level', 'Reach 100,000m (unlocks the kings crown)'],
  ['far', 'Avalanche Survivor', 'Reach 10,000m on Professional (unlocks rocks)'],
  ['whitefri', 'Gran Poz Survivor', 'Reach 100,000m on Professional (secret unlock)'],
  ['close', 'Aaaaaaahhh', 'Stay right in front of the avalanche for 5 seconds'],
  ['buried', 'Buried Alive', 'Get caught by the avalanche (unlocks the halo & angel wings)'],
  ['style', 'Bust a Move', 'Earn 2,500 points in one run'],
  ['style2', 'Style Surge', 'Earn 5,000 points in one run'],
  ['style3', 'Moves like Vandrel', 'Earn 20,000 points in one run'],
  ['style4', 'Struto Pose', 'Earn 50,000 points in one run (unlocks a struto hat)'],
  ['air', 'Air Time', 'Launch off a ramp'],
  ['flip', 'Trickster', 'Land 10 ramp tricks in one run'],
  ['hat', 'Hat Trick', 'Land the same trick 3 times in a row'],
  ['combo', 'Show-off', 'Land 10 tricks in one run'],
  ['hundred', '1 in 100', 'Land a Triple Backflip (unlocks the ski mask)'],
  ['ball', 'Cannonball!', 'Land 20 Cannonballs'],
  ['super', 'Super Murlo', 'Land 20 Supermen'],
  ['wined', 'Wined and Dined', 'Land 10 Corkscrews'],
  ['wabbit', 'Wabbit Season', 'Hit 25 bumps (unlocks the rabbit model)'],
  ['ouch', 'Concussion', 'Crash for the first time (unlocks the bucket hat)'],
  ['tree', 'Tree Hugger', 'Crash into 10 trees'],
  ['rock', 'Stoned', 'Crash into 10 rocks'],
  ['hop', 'Bunny Hops', 'Hop 10 times in one run'],
  ['goat', 'Mountain Goat', 'Climb uphill 30m in one run'],
  ['speed', 'Breakneck', 'Hit 60m/s and hold it for 3 seconds'],
  ['pyro', 'Pyromaniac', 'Eat a Ghost Pepper (unlocks fire breath)'],
  ['chef', 'Fourth-Degree Burn', 'Set 4 people on fire'],
  ['tolvar', "Tolvar's Nemesis", 'Burn 500 trees in one run (unlocks a chainsaw)'],
  ['birds5', '8 Piece, Extra Crispy', 'Set 8 birds on fire in one run'],
  ['robo', 'Chain Reaper', 'Kill 10 people with a Chainsaw'],
  ['scrapmaker', 'Scrap Maker', 'Kill 10 robots with a Chainsaw in one run (unlocks a cyborg hat)'],
  ['liftup', 'Murlo Accessible', 'Take the lift back up (unlocks the monocle)'],
  ['lift3', 'Frequent Flyer', 'Take the lift 3 times in one run'],
  ['fragrider', 'Frag Out', 'Hit a skier on the ski lift with a frag'],
  ['heliboom', 'Airspace Violation', 'Blow up a helicopter'],
  ['chopperpopper', 'Chopper Popper', 'Blow up 5 helicopters in one run'],
  ['droneswatter', 'Drone Swatter', 'Blow up 5 drones in one run'],
  ['snack', 'Snack Break!', 'Stop and have a snack'],
  ['second', 'Second Breakfast', 'Finish a second sandwich (unlocks the chef hat)'],
  ['fren', 'Fren', 'Play with a Friend'],
  ['flagcollector', 'Flag Collector', 'Select every flag at least once'],
  ['goodboi', 'Good Boi', 'Change yourself into a dog'],
  ['dingo', 'Dingo?', 'Find the fox (unlocks the fox model)'],
  ['summoner', 'Summoner', 'Unlock an item with a secret word'],
  ['fivepm', "It's Five O'Clock Somewhere", 'Finished the 6 pack'],
  ['drunkcombo', 'Parole Violation', 'Land a combo while drunk'],
  ['maxdrunk', 'Yeehaw', 'Reach max Drunkenness (unlocks the cowboy hat)'],
  ['torpedo', 'Torpedo', 'Crash into a boat (unlocks the snorkel)'],
]);
export const ACH_BY_ID = new Map(ACH.map((row) => [row[0], row]));
export const isAchievement = (id) => typeof id === 'string' && ACH_BY_ID.has(id);

// `ACHSEC`: section name by the id that starts it.
export const ACHSEC = new Map([
  ['varnek', 'Distance'],
  ['far', 'Avalanche (Professional)'],
  ['style', 'Style points'],
  ['air', 'Ramps and tricks'],
  ['ouch', 'Crashes and movement'],
  ['pyro', 'Fire'],
  ['robo', 'Chainsaw'],
  ['liftup', 'Ski lift and explosives'],
  ['snack', 'Everything else'],
]);

// Reward notes shown after an unlock's own toast, with what is put on at
// once: [slot, item id] (a body item only when nothing is worn there).
export const REWARDS = new Map([
  ['legend', { title: 'Red Scarf earned', text: 'Select it under Gear', equip: ['bodyIfEmpty', 'red'] }],
  ['peak', { title: 'Blue Scarf earned', text: 'Select it under Gear', equip: ['body', 'blue'] }],
  ['tolvar', { title: 'Chainsaw earned', text: 'Select it under Gear', equip: null }],
  ['pyro', { title: 'Fire Breath earned', text: 'Hold the mouse button to breathe fire. Select it under Gear', equip: ['power', 'flame'] }],
  ['space', { title: 'Santa Hat earned', text: 'Select it under Gear', equip: ['hat', 'santa'] }],
  ['whitefri', { title: 'Cool Snowboard earned', text: 'Select it under Gear', equip: ['ski', 'surfcool'] }],
  ['boarders', { title: 'Snowboards earned', text: 'Select one under Gear', equip: ['ski', 'surf'] }],
  ['mlegend', { title: 'Kings Crown earned', text: 'Select it under Gear', equip: ['hat', 'crown'] }],
  ['wabbit', { title: 'Rabbit model earned', text: 'Pick it with the Character button under Gear', equip: null }],
  ['dingo', { title: 'Fox model earned', text: 'Pick it with the Character button under Gear', equip: null }],
  ['far', { title: 'Rocks earned', text: 'Click to throw one. Select it under Gear', equip: ['power', 'snow'] }],
  ['style4', { title: 'Struto Hat earned', text: 'Select it under Gear', equip: ['hat', 'struto'] }],
  ['scrapmaker', { title: 'Cyborg Hat earned', text: 'Select it under Gear', equip: ['hat', 'cyborg'] }],
  ['gold', { title: 'Black and Gold Scarf earned', text: 'Select it under Gear', equip: ['body', 'gold'] }],
]);

// Achievements that two players (or player 2) can still earn.
export const TWO_PLAYER_ACH = new Set(['fren', 'goodboi', 'summoner']);

// Locked rows with a counted goal show their progress on a lifetime counter.
export const GOALS = new Map([
  ['tree', ['trees', 10]],
  ['rock', ['rocks', 10]],
  ['wined', ['cork', 10]],
  ['ball', ['cannon', 20]],
  ['super', ['super', 20]],
]);
