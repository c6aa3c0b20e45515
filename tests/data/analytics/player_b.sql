-- Player B: one session. Level 1 restarted once before it was completed, level 2 started
-- and the game quit. A name from outside that must not reach a page as markup, and an
-- event kept without its context, which no level can claim.
INSERT INTO events(time_ms, session, event, params, context) VALUES
 (1798100000000, 'b-1', 'login', '{}', '{"scene":"Splash","levelNumber":0}'),
 (1798100001000, 'b-1', 'MainMenu_Screen_Opened', '{}', '{"scene":"mainmenu","levelNumber":0}'),
 (1798100002000, 'b-1', 'Mode_0_Level_1_Started', '{}', '{"scene":"Gameplay","levelNumber":1}'),
 (1798100030000, 'b-1', 'Mode_0_Level_:1_closed', '{}', '{"scene":"Gameplay","levelNumber":1}'),
 (1798100031000, 'b-1', 'Mode_0_Level_1_Started', '{}', '{"scene":"Gameplay","levelNumber":1}'),
 (1798100090000, 'b-1', 'Mode_0_Level_1_Complete', '{}', '{"scene":"Gameplay","levelNumber":1}'),
 (1798100100000, 'b-1', 'Mode_0_Level_1_Started', '{}', '{"scene":"Gameplay","levelNumber":2}'),
 (1798100110000, 'b-1', '<script>alert(1)</script>_Opened', '{}', '{"scene":"Gameplay","levelNumber":2}'),
 (1798100120000, 'b-1', 'Mode_0_Level_1_Started', '{}', '{}');
