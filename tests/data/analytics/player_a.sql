-- Player A: two sessions. Levels 1 and 2 completed, level 3 left once (sent home from the
-- pause panel), then completed in the second session.
INSERT INTO events(time_ms, session, event, params, context) VALUES
 (1798000000000, 'a-1', 'login', '{}', '{"scene":"Splash","levelNumber":0}'),
 (1798000001000, 'a-1', 'MainMenu_Screen_Opened', '{}', '{"scene":"mainmenu","levelNumber":0}'),
 (1798000002000, 'a-1', 'Mode_0_LevelSelection_Screen_Opened', '{}', '{"scene":"mainmenu","levelNumber":0}'),
 (1798000003000, 'a-1', 'Mode_0_Level_1_Started', '{}', '{"scene":"Gameplay","levelNumber":1}'),
 (1798000060000, 'a-1', 'Mode_0_Level_1_Complete', '{}', '{"scene":"Gameplay","levelNumber":1}'),
 (1798000070000, 'a-1', 'Mode_0_Level_1_Complete_Panel_Close', '{}', '{"scene":"Gameplay","levelNumber":1}'),
 (1798000071000, 'a-1', 'Mode_0_Level_:1_closed', '{}', '{"scene":"Gameplay","levelNumber":2}'),
 (1798000072000, 'a-1', 'Mode_0_Level_1_Started', '{}', '{"scene":"Gameplay","levelNumber":2}'),
 (1798000130000, 'a-1', 'Mode_0_Level_1_Complete', '{}', '{"scene":"Gameplay","levelNumber":2}'),
 (1798000140000, 'a-1', 'Mode_0_Level_1_Started', '{}', '{"scene":"Gameplay","levelNumber":3}'),
 (1798000150000, 'a-1', 'Mode_0_Level_1_Paused', '{}', '{"scene":"Gameplay","levelNumber":3}'),
 (1798000151000, 'a-1', 'Mode_0_Level_:1_closed', '{}', '{"scene":"Gameplay","levelNumber":3}'),
 (1798000152000, 'a-1', 'MainMenu_Screen_Opened', '{}', '{"scene":"mainmenu","levelNumber":3}'),
 (1798086400000, 'a-2', 'login', '{}', '{"scene":"Splash","levelNumber":3}'),
 (1798086401000, 'a-2', 'Mode_0_Level_1_Started', '{}', '{"scene":"Gameplay","levelNumber":3}'),
 (1798086461000, 'a-2', 'Mode_0_Level_1_Complete', '{}', '{"scene":"Gameplay","levelNumber":3}'),
 (1798086462000, 'a-2', 'level_up', '{"level":5,"character":"mrspoon","hit_accuracy":3.14}', '{"scene":"Gameplay","levelNumber":3}');
